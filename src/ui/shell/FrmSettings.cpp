/*
 * Lets the administrator set where reports and tickets are printed, the theatre name, how many
 * daily backups are kept, and the language. The constructor fills the fields from
 * ReadPrintSettings and the other stored values, then builds the ticket group through
 * buildTicketDestination. CmdSave_Click checks the PDF folders, writes the settings, and hands the
 * print settings to the current screen host's printer.
 */
#include "ui/shell/FrmSettings.h"

#include "core/db/Backup.h"
#include "core/db/Database.h"
#include "core/program/Language.h"
#include "core/program/Messages.h"
#include "core/reports/PrintSettings.h"
#include "ui/reports/ReportControl.h"
#include "ui/shell/ShellWidgets.h"
#include "ui/widgets/ScreenHost.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <tuple>

namespace tiravo {

FrmSettings::FrmSettings(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(tr("Tiravo - Settings"));
    WithoutCloseButton(this);

    TxtDatabase = new QLineEdit(DatabaseInUse());
    TxtDatabase->setReadOnly(true);
    TxtDatabase->setMinimumWidth(420);
    CmbDestination = new QComboBox;
    CmbDestination->addItem(tr("Preview on screen"), QStringLiteral("preview"));
    CmbDestination->addItem(tr("Default printer"), QStringLiteral("printer"));
    CmbDestination->addItem(tr("PDF files in a folder"), QStringLiteral("pdf"));
    TxtFolder = new QLineEdit;
    TxtFolder->setPlaceholderText(QDir::toNativeSeparators(DefaultPrintFolder()));
    CmdBrowse = new QPushButton(tr("Bro&wse..."));
    TxtTheatre = new QLineEdit;
    TxtTheatre->setPlaceholderText(QStringLiteral("TIRAVO MULTIPLEX"));
    TxtTheatre->setMaxLength(60);

    SpnBackups = new QSpinBox;
    // The lower bound of 1 means no setting can keep zero backups.
    SpnBackups->setRange(1, MaxDailyBackupsKept);
    SpnBackups->setValue(DailyBackupsKept());
    SpnBackups->setToolTip(tr("A SQLite database is backed up at the first log-in of "
                              "each day into the folder backups beside it; this many "
                              "days are kept, the oldest removed."));

    // Each language by its own name, as a person who reads only it finds it.
    CmbLanguage = new QComboBox;
    CmbLanguage->addItem(tr("System"), QString());
    CmbLanguage->addItem(QStringLiteral("English"), QStringLiteral("en"));
    CmbLanguage->addItem(QStringLiteral("Deutsch"), QStringLiteral("de"));
    // findData gives -1 for a stored value that no item carries, and qMax turns that into the
    // first item, "System".
    CmbLanguage->setCurrentIndex(qMax(0, CmbLanguage->findData(LanguageSetting())));
    CmbLanguage->setToolTip(tr("System follows the language of the desktop."));

    const PrintSettings settings = ReadPrintSettings();
    const int destination = CmbDestination->findData(settings.destination);
    // An unknown stored destination falls back to the first item, preview.
    CmbDestination->setCurrentIndex(destination < 0 ? 0 : destination);
    TxtFolder->setText(QDir::toNativeSeparators(settings.folder));
    TxtTheatre->setText(settings.theatre);

    QString note = tr("Another database is chosen when the program starts: --database "
                      "or TIRAVO_DATABASE.\nSaved in %1.")
                       .arg(SettingsFilePath());
    // The extra line appears only while the variable holds more than blanks.
    const QString printDir = qEnvironmentVariable("TIRAVO_PRINT_DIR").trimmed();
    if (!printDir.isEmpty())
        note += tr("\nTIRAVO_PRINT_DIR sends every print to PDF files in %1 while it "
                   "is set.")
                    .arg(printDir);
    LblNote = new QLabel(note);
    LblNote->setWordWrap(true);
    LblNote->setTextInteractionFlags(Qt::TextSelectableByMouse);

    CmdSave = new QPushButton(tr("&Save"));
    CmdExit = new QPushButton(tr("E&xit"));
    connect(CmdBrowse, &QPushButton::clicked, this, &FrmSettings::CmdBrowse_Click);
    connect(CmdSave, &QPushButton::clicked, this, &FrmSettings::CmdSave_Click);
    connect(CmdExit, &QPushButton::clicked, this, &FrmSettings::CmdExit_Click);
    connect(CmbDestination, &QComboBox::currentIndexChanged, this,
            &FrmSettings::destinationChanged);
    SetDialogKeys(this, CmdSave, CmdExit);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(TxtFolder, 1);
    folderRow->addWidget(CmdBrowse);
    auto* fields = new QGridLayout;
    fields->addWidget(CaptionFor(tr("  Database in use"), TxtDatabase), 0, 0);
    fields->addWidget(TxtDatabase, 0, 1);
    fields->addWidget(CaptionFor(tr("  &Prints go to"), CmbDestination), 1, 0);
    fields->addWidget(CmbDestination, 1, 1);
    fields->addWidget(CaptionFor(tr("  PDF &folder"), TxtFolder), 2, 0);
    fields->addLayout(folderRow, 2, 1);
    fields->addWidget(CaptionFor(tr("  &Theatre on tickets"), TxtTheatre), 3, 0);
    fields->addWidget(TxtTheatre, 3, 1);
    fields->addWidget(CaptionFor(tr("  Daily backups &kept"), SpnBackups), 4, 0);
    fields->addWidget(SpnBackups, 4, 1, Qt::AlignLeft);
    fields->addWidget(CaptionFor(tr("  &Language"), CmbLanguage), 5, 0);
    fields->addWidget(CmbLanguage, 5, 1, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdSave);
    buttons->addWidget(CmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buildTicketDestination(settings));
    layout->addWidget(LblNote);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    // The chain can only be set after buildTicketDestination, called in the layout above, has
    // created the ticket widgets.
    setTabOrder(CmbDestination, TxtFolder);
    setTabOrder(TxtFolder, CmdBrowse);
    setTabOrder(CmdBrowse, TxtTheatre);
    setTabOrder(TxtTheatre, SpnBackups);
    setTabOrder(SpnBackups, CmbLanguage);
    setTabOrder(CmbLanguage, CmbTicketDestination);
    setTabOrder(CmbTicketDestination, TxtTicketFolder);
    setTabOrder(TxtTicketFolder, CmdTicketBrowse);
    setTabOrder(CmdTicketBrowse, CmdSave);
    setTabOrder(CmdSave, CmdExit);
    setFocusProxy(CmbDestination);
    // The index-changed signal fires only on a change, so this call makes the folder row match the
    // destination that was loaded.
    destinationChanged();
}

void FrmSettings::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Centring and focus happen on the first show only, so a window shown again keeps where it
    // was.
    if (!placed_) {
        placed_ = true;
        CentreOnMain(this);
        CmbDestination->setFocus();
    }
}

void FrmSettings::destinationChanged()
{
    // Only a PDF destination uses a folder. For preview or printer the folder row stays disabled,
    // but its text is kept.
    const bool pdf = CmbDestination->currentData().toString() == QLatin1String("pdf");
    TxtFolder->setEnabled(pdf);
    CmdBrowse->setEnabled(pdf);
}

QString FrmSettings::browseFolder(const QString& current)
{
    // A blank field starts the dialog in the default print folder.
    const QString start = current.trimmed().isEmpty() ? DefaultPrintFolder() : current.trimmed();
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Tiravo - PDF Folder"),
                                                             QDir::fromNativeSeparators(start));
    // A cancelled dialog returns an empty string, which leaves the field's text as it was.
    return folder.isEmpty() ? current : QDir::toNativeSeparators(folder);
}

void FrmSettings::CmdBrowse_Click()
{
    TxtFolder->setText(browseFolder(TxtFolder->text()));
}

// Tickets have a destination of their own: the counter's ticket printer, or
// a folder of their own, while reports go to preview.
QWidget* FrmSettings::buildTicketDestination(const PrintSettings& settings)
{
    CmbTicketDestination = new QComboBox;
    CmbTicketDestination->addItem(tr("The printer when one is installed, else preview"), QString());
    CmbTicketDestination->addItem(tr("Default printer"), QStringLiteral("printer"));
    CmbTicketDestination->addItem(tr("PDF files in a folder"), QStringLiteral("pdf"));
    CmbTicketDestination->addItem(tr("Preview on screen"), QStringLiteral("preview"));
    const int chosen = CmbTicketDestination->findData(settings.ticketDestination);
    // The empty-data first item also catches unknown stored values.
    CmbTicketDestination->setCurrentIndex(qMax(0, chosen));
    TxtTicketFolder = new QLineEdit(QDir::toNativeSeparators(settings.ticketFolder));
    TxtTicketFolder->setPlaceholderText(QDir::toNativeSeparators(DefaultPrintFolder()));
    CmdTicketBrowse = new QPushButton(tr("B&rowse..."));
    connect(CmdTicketBrowse, &QPushButton::clicked, this,
            [this] { TxtTicketFolder->setText(browseFolder(TxtTicketFolder->text())); });
    connect(CmbTicketDestination, &QComboBox::currentIndexChanged, this,
            &FrmSettings::ticketDestinationChanged);

    auto* group = new QGroupBox(tr("Tickets"));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(TxtTicketFolder, 1);
    folderRow->addWidget(CmdTicketBrowse);
    auto* rows = new QGridLayout(group);
    rows->addWidget(CaptionFor(tr("  T&ickets go to"), CmbTicketDestination), 0, 0);
    rows->addWidget(CmbTicketDestination, 0, 1);
    rows->addWidget(CaptionFor(tr("  Ticket PDF f&older"), TxtTicketFolder), 1, 0);
    rows->addLayout(folderRow, 1, 1);
    rows->setColumnStretch(1, 1);
    // Sets the ticket folder row for the loaded destination, as destinationChanged does for
    // reports.
    ticketDestinationChanged();
    return group;
}

void FrmSettings::ticketDestinationChanged()
{
    const bool pdf = CmbTicketDestination->currentData().toString() == QLatin1String("pdf");
    TxtTicketFolder->setEnabled(pdf);
    CmdTicketBrowse->setEnabled(pdf);
}

void FrmSettings::CmdSave_Click()
{
    PrintSettings settings;
    settings.destination = CmbDestination->currentData().toString();
    settings.folder = QDir::fromNativeSeparators(TxtFolder->text().trimmed());
    settings.theatre = TxtTheatre->text().trimmed();
    settings.ticketDestination = CmbTicketDestination->currentData().toString();
    settings.ticketFolder = QDir::fromNativeSeparators(TxtTicketFolder->text().trimmed());
    // Reports and tickets are checked the same way. The tuple also carries the field that gets the
    // focus on failure.
    for (auto [destination, folder, box] :
         {std::tuple(settings.destination, settings.folder, TxtFolder),
          std::tuple(settings.ticketDestination, settings.ticketFolder, TxtTicketFolder)}) {
        // An empty folder passes. A relative one such as "prints" is rejected while PDF is chosen,
        // and "C:/prints" passes.
        if (destination == QLatin1String("pdf") && !folder.isEmpty() &&
            !QDir::isAbsolutePath(folder)) {
            MsgBox(tr("Give the PDF folder as a full path!"));
            box->setFocus();
            return;
        }
    }
    QString error;
    const QString language = CmbLanguage->currentData().toString();
    // Compared before writing, since afterwards LanguageSetting would already return the new
    // value.
    const bool languageChanged = language != LanguageSetting();
    // The writes stop at the first failure, and the writes made before it stay saved.
    if (!WritePrintSettings(settings, &error) ||
        !WriteDailyBackupsKept(SpnBackups->value(), &error) ||
        !WriteLanguageSetting(language, &error)) {
        MsgBox(tr("Cannot save the settings: %1.").arg(error), AppTitle, MsgIcon::Critical);
        return;
    }
    // Applies only the print settings at once, and only when a screen host with a printer exists.
    if (ScreenHost* host = ScreenHost::current(); host && host->printer())
        host->printer()->ApplySettings(settings);
    // The screens are built in the language of the start.
    MsgBox(languageChanged
               ? tr("Settings saved. The new language is used when Tiravo starts again.")
               : tr("Settings saved."),
           AppTitle, MsgIcon::Information);
}

void FrmSettings::CmdExit_Click()
{
    CloseScreen(this);
}

} // namespace tiravo
