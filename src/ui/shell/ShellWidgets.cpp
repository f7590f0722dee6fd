/*
 * Shared helpers for the shell's screens: accessible caption and value labels, two event filters
 * that add focus and key behaviour, the icon rendered from an SVG resource, and the painted
 * backdrop. Each filter is created with the widget it watches as its parent, so it lives and dies
 * with that widget.
 */
#include "ui/shell/ShellWidgets.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTimer>

namespace tiravo {

namespace {

// Renders the whole SVG resource, scaled, into a transparent square of size by size pixels;
// AppIcon and ProductPicture both draw through here.
QPixmap renderTicket(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    // The icon that the installation puts beside the desktop entry: a cinema
    // ticket with its notches and perforation.
    QSvgRenderer renderer(QStringLiteral(":/org.tiravo.Tiravo.svg"));
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

class SelectAllFilter final : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // After the mouse press that gave the focus, which would place the cursor.
            QPointer<QLineEdit> edit = qobject_cast<QLineEdit*>(watched);
            QTimer::singleShot(0, edit, [edit] {
                if (edit && edit->hasFocus())
                    edit->selectAll();
            });
            // The immediate selectAll covers focus given by keyboard or code. The deferred one
            // repeats it only if the box still exists and still has the focus. Returning false
            // lets the box handle the focus event as usual.
            if (edit)
                edit->selectAll();
        }
        return false;
    }
};

class DialogKeysFilter final : public QObject
{
public:
    DialogKeysFilter(QWidget* screen, QPushButton* defaultButton, QPushButton* cancelButton)
        : QObject(screen), screen_(screen), default_(defaultButton), cancel_(cancelButton)
    {}

    // The keypad flag is masked off, so the keypad's Enter counts but Ctrl+Enter does not. A
    // focused push button wins only when it lies inside this screen; otherwise the default button
    // is used.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier)
            return false;
        QPushButton* target = nullptr;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            auto* focused = qobject_cast<QPushButton*>(screen_->focusWidget());
            target = focused && screen_->isAncestorOf(focused) ? focused : default_.data();
        } else if (key->key() == Qt::Key_Escape) {
            target = cancel_;
        }
        // A missing target, a deleted one (the QPointer fields turn null), a disabled one or a
        // hidden one leaves the key unhandled so it travels on. Otherwise the click is done and
        // true stops the key here.
        if (!target || !target->isEnabled() || !target->isVisibleTo(screen_))
            return false;
        target->click();
        return true;
    }

private:
    QPointer<QWidget> screen_;
    QPointer<QPushButton> default_;
    QPointer<QPushButton> cancel_;
};

} // namespace

// The accessible name is the caption without padding, mnemonic ampersand and trailing colon: "
// &User Name:" gives "User Name".
QLabel* CaptionFor(const QString& caption, QWidget* control)
{
    auto* label = new QLabel(caption);
    label->setBuddy(control);
    QString name = caption.trimmed();
    name.remove(QLatin1Char('&'));
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    control->setAccessibleName(name.trimmed());
    return label;
}

QLabel* ValueLabel(const QString& caption)
{
    auto* label = new QLabel;
    label->setProperty("caption", caption);
    label->setAccessibleName(caption);
    return label;
}

void SetValue(QLabel* label, const QString& text)
{
    // Unchanged text returns early, so a screen reader is not told of a change. With caption Movie
    // and text X the name becomes "Movie: X"; an empty caption leaves the name alone.
    if (label->text() == text)
        return;
    label->setText(text);
    const QString caption = label->property("caption").toString();
    if (!caption.isEmpty())
        label->setAccessibleName(caption + QStringLiteral(": ") + text);
}

void SelectAllOnFocus(QLineEdit* edit)
{
    edit->installEventFilter(new SelectAllFilter(edit));
}

void SetDialogKeys(QWidget* screen, QPushButton* defaultButton, QPushButton* cancelButton)
{
    screen->installEventFilter(new DialogKeysFilter(screen, defaultButton, cancelButton));
}

QIcon AppIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(renderTicket(size));
    return icon;
}

QPixmap ProductPicture(int size)
{
    return renderTicket(size);
}

void PaintBackdrop(QWidget* target, bool withWordmark)
{
    // A QPainter on a widget works only inside that widget's paint event, so callers use this from
    // paintEvent, as the login does.
    QPainter painter(target);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = target->rect();

    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0.0, QColor(0x2b, 0x3a, 0x5c));
    sky.setColorAt(1.0, QColor(0x0f, 0x16, 0x26));
    painter.fillRect(area, sky);
    if (!withWordmark)
        return;

    // A film strip across the lower third.
    const qreal bandHeight = qMax<qreal>(90, area.height() * 0.16);
    const QRectF band(area.left(), area.height() * 0.62, area.width(), bandHeight);
    painter.fillRect(band, QColor(5, 8, 14, 150));
    const qreal hole = bandHeight * 0.11;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 28));
    for (qreal x = band.left() + hole; x < band.right(); x += hole * 2.6) {
        painter.drawRoundedRect(QRectF(x, band.top() + hole * 0.6, hole * 1.4, hole), 2, 2);
        painter.drawRoundedRect(QRectF(x, band.bottom() - hole * 1.6, hole * 1.4, hole), 2, 2);
    }
    const qreal frameTop = band.top() + hole * 2.2;
    const qreal frameHeight = bandHeight - hole * 4.4;
    painter.setBrush(QColor(255, 255, 255, 10));
    for (qreal x = band.left() + hole; x < band.right(); x += frameHeight * 1.6)
        painter.drawRect(QRectF(x, frameTop, frameHeight * 1.45, frameHeight));

    // The name of the house above it.
    QFont title = target->font();
    title.setBold(true);
    // The pixel size is width / 11 kept within 40 to 160: 1000 px wide gives 90, and the subtitle
    // then gets max(14, 18) = 18.
    title.setPixelSize(int(qBound<qreal>(40, area.width() / 11, 160)));
    title.setLetterSpacing(QFont::PercentageSpacing, 118);
    painter.setFont(title);
    painter.setPen(QColor(255, 255, 255, 38));
    const QRectF titleRect(area.left(), area.height() * 0.30, area.width(), area.height() * 0.22);
    painter.drawText(titleRect, Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("TIRAVO"));
    QFont sub = target->font();
    sub.setPixelSize(qMax(14, title.pixelSize() / 5));
    sub.setLetterSpacing(QFont::PercentageSpacing, 160);
    painter.setFont(sub);
    painter.setPen(QColor(0xf8, 0xcf, 0x63, 70));
    painter.drawText(QRectF(area.left(), titleRect.bottom() + 6, area.width(), sub.pixelSize() * 2),
                     Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("MULTIPLEX"));
}

} // namespace tiravo
