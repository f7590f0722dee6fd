#pragma once

#include <QString>
#include <QStringList>

namespace tiravo {

// The application title, used by every message box that has no title of its own.
inline const QString AppTitle = QStringLiteral("Tiravo");

enum class MsgIcon { None, Information, Question, Critical };
// YesNo has Yes as its default button; YesNoDefaultNo has No, for questions
// whose Yes cannot be undone. Choice marks a box of choose().
enum class MsgButtons { Ok, YesNo, YesNoDefaultNo, Choice };
enum class MsgAnswer { Ok, Yes, No };

// Every message box of the program goes through one Messenger, so that the
// screens stay testable: the program installs one that shows real message
// boxes, tests install one that records the messages and answers them.
class Messenger
{
public:
    virtual ~Messenger() = default;
    virtual MsgAnswer show(const QString& text, const QString& title, MsgIcon icon,
                           MsgButtons buttons) = 0;
    // A question with buttons of its own (captions with their "&" mnemonics);
    // returns the index of the button chosen, escapeChoice for Esc or when
    // nobody can answer.
    virtual int choose(const QString& text, const QString& title, const QStringList& choices,
                       int defaultChoice, int escapeChoice);
};

// Installs the program-wide messenger; nullptr restores the default one,
// which writes to stderr and answers No.
void SetMessenger(Messenger* messenger);
Messenger& CurrentMessenger();

MsgAnswer MsgBox(const QString& text, const QString& title = AppTitle, MsgIcon icon = MsgIcon::None,
                 MsgButtons buttons = MsgButtons::Ok);

int MsgChoice(const QString& text, const QString& title, const QStringList& choices,
              int defaultChoice, int escapeChoice);

// A Yes/No question with the question icon; true on Yes.
bool AskYesNo(const QString& text, const QString& title);

} // namespace tiravo
