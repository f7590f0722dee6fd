/*
 * Parses and renders report templates without a database. ParseReportTemplate takes template text
 * and a name, and LoadReportTemplate takes a file path; both return a LoadedTemplate whose ok and
 * error tell whether parsing succeeded. RenderReport then takes the parsed report, a filter, a
 * list of tickets, a context of theatre, user and print time, and an optional progress callback.
 * It returns blocks of table rows or HTML, a title, a cancelled flag and a page footer. The
 * helpers in the anonymous namespace build tickets with predictable money and a fixed context, and
 * rowsTemplate is shared by the tests of grouping, progress and cell splitting.
 */
#include "core/reports/ReportData.h"
#include "core/reports/ReportTemplate.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tiravo;

// The report templates and their filling, without a database.
class TestReportTemplate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs bad template text with a fragment the error must contain; line numbers count
    // from 1 at the first line of the text.
    void templateRefused_data();
    void templateRefused();
    void oversizedFileIsNotRead();
    void reportRows_data();
    void reportRows();
    void longReportTellsProgressAndStops();
    void rowValuesKeepTheirColumns();
    void cancelledTicketsOutOfTotals();
    void contextGivesTheatreUserAndTime();
    void htmlValuesEscaped();
    void emptyReport();
};

void TestReportTemplate::templateRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    QTest::newRow("unknown section") << "[page]\n[body]\nx"
                                     << "line 2: unknown section [body]";
    QTest::newRow("twice") << "[detail]\nx\n[columns]\nA\n[detail]\ny"
                           << "line 5: [detail] appears twice";
    QTest::newRow("text before") << "hello\n[page]"
                                 << "line 1: text before the first section";
    QTest::newRow("page size") << "[page]\nsize = huge"
                               << "line 2: unknown page size \"huge\"";
    QTest::newRow("page setting") << "[page]\ncolour = red"
                                  << "unknown page setting \"colour\"";
    QTest::newRow("margins") << "[page]\nmargins = 1 2"
                             << "margins take one or four values";
    // The margins use up the whole page, so the check is on the space left, not on each value
    // alone.
    QTest::newRow("no room") << "[page]\nsize = 80x150\nmargins = 40"
                             << "leave no room";
    QTest::newRow("font size") << "[page]\nfont-size = 200"
                               << "font-size is 4 to 72 points";
    QTest::newRow("rows without columns") << "[detail]\n{{ticketno}}"
                                          << "row bands need [columns]";
    // Two columns are declared, so a row band with three cells is refused at that band's line.
    QTest::newRow("too many cells") << "[columns]\nA\nB\n[detail]\n1 | 2 | 3"
                                    << "line 5: more cells than columns";
    // "<" joins a cell to the one before it, so it cannot be a band's first cell.
    QTest::newRow("span first") << "[columns]\nA\nB\n[total]\n< | 2"
                                << "\"<\" has no cell before";
    QTest::newRow("two lines") << "[columns]\nA\n[detail]\n1\n2"
                               << "a row band is one line";
    QTest::newRow("width") << "[columns]\nA | wide"
                           << "the width \"wide\" is no number";
    // "inf" and hundreds of digits read as an infinite number.
    QTest::newRow("infinite width") << "[columns]\nA | inf"
                                    << "the width \"inf\" is no number";
    QTest::newRow("infinite space") << "[styles]\ndetail = space-above inf"
                                    << "unknown style \"space-above inf\"";
    QTest::newRow("infinite qr size") << "[page]\nqr-size = inf"
                                      << "qr-size is 10 mm or more";
    // 400 nines overflow a double, so the size is refused as unknown rather than taken as
    // infinite.
    QTest::newRow("page size past a double")
        << QStringLiteral("[page]\nsize = ") + QString(400, QLatin1Char('9')) +
               QStringLiteral("x400")
        << "unknown page size";
    QTest::newRow("alignment") << "[columns]\nA | 1 | middle"
                               << "alignment is left, right";
    QTest::newRow("style") << "[styles]\ndetail = blink"
                           << "unknown style \"blink\"";
    QTest::newRow("style colour") << "[styles]\ntotal = shade red"
                                  << "unknown style \"shade red\"";
    QTest::newRow("style kind") << "[styles]\nbody = bold"
                                << "unknown row kind \"body\"";
    QTest::newRow("unclosed section tag") << "[report-header]\n{{#dates}}<p>x</p>"
                                          << "line 2: Unclosed section";
    // Only the line prefix is checked, so any wording after it is accepted.
    QTest::newRow("unclosed tag in row") << "[columns]\nA\n[detail]\n{{ticketno"
                                         << "line 4: ";
    QTest::newRow("sections 17 deep")
        << QStringLiteral("[report-header]\n<p>\n") + QStringLiteral("{{#dates}}").repeated(17) +
               QStringLiteral("x") + QStringLiteral("{{/dates}}").repeated(17)
        << "line 3: sections nested deeper than 16";
    QTest::newRow("inverted sections, new delimiters")
        << QStringLiteral("[report-header]\n{{=<% %>=}}\n") +
               QStringLiteral("<%^dates%>\n").repeated(17) +
               QStringLiteral("<%/dates%>").repeated(17)
        << "line 19: sections nested deeper than 16";
    // Fifty thousand openers are refused at depth 17, with the same message as a short template.
    QTest::newRow("50,000 nested sections")
        << QStringLiteral("[columns]\nA\n[detail]\n") + QStringLiteral("{{#a}}").repeated(50000) +
               QStringLiteral("{{/a}}").repeated(50000)
        << "line 4: sections nested deeper than 16";
    // 16 characters a line: the limit of 1024 KB falls in line 65537.
    QTest::newRow("over 1 MB") << QStringLiteral("[report-header]\n") +
                                      QStringLiteral("<p>01234567</p>\n").repeated(70000)
                               << "line 65537: the template is larger than 1024 KB";
}

// Whatever the cause, the error starts with the template's name and wraps the detail in
// parentheses.
void TestReportTemplate::templateRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    const LoadedTemplate loaded = ParseReportTemplate(text, QStringLiteral("bad.rpt"));
    QVERIFY(!loaded.ok);
    QVERIFY2(loaded.error.startsWith(QLatin1String("the template bad.rpt is not valid (")),
             qPrintable(loaded.error));
    QVERIFY2(loaded.error.contains(error), qPrintable(loaded.error));
}

// 131072 lines of 16 bytes make 2 MiB after the header, so reading has to stop at the 1024 KB
// limit and not load the whole file.
void TestReportTemplate::oversizedFileIsNotRead()
{
    // A file of gigabytes put where a template belongs is refused after its
    // first megabyte.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("huge.rpt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray line = QByteArray("<p>01234567</p>\n");
    file.write("[report-header]\n");
    for (int i = 0; i < 131072; ++i) // 2 MB
        file.write(line);
    file.close();
    const LoadedTemplate loaded = LoadReportTemplate(file.fileName());
    QVERIFY(!loaded.ok);
    // The error names the file by its base name, huge.rpt, not by the temporary path it was loaded
    // from.
    QCOMPARE(loaded.error, QStringLiteral("the template huge.rpt is not valid (line 65537: the "
                                          "template is larger than 1024 KB)"));
}

namespace {

// The user is empty, so templates that show a user section print none with this context.
const ReportContext Context{QStringLiteral("TIRAVO MULTIPLEX"), QString(),
                            QDateTime(QDate(2003, 3, 14), QTime(21, 5))};

// Money grows with the seats: the amount is charge times seats, tax is 10 a seat and surcharge
// 1.25 a seat, so ticket(1, d7, 100, 2) totals 200 + 20 + 2.50 = 222.50. The movie holds a pipe,
// an ampersand and angle brackets to show that a cell value is neither split nor escaped.
ReportTicket ticket(qint64 no, const QDate& date, double charge, int seats, const QString& status)
{
    ReportTicket t;
    t.ticketNo = no;
    t.showDate = date;
    t.hall = QStringLiteral("SCREEN 1");
    t.movie = QStringLiteral("A | B & <C>");
    t.seats = seats;
    t.amount = charge * seats;
    t.tax = 10 * seats;
    t.surcharge = 1.25 * seats;
    t.total = t.amount + t.tax + t.surcharge;
    t.status = status;
    t.seatList = {QStringLiteral("A1")};
    return t;
}

// Four columns with widths 1, 3, 1 and 1. In the group header and the footers, "<" joins the text
// into the next column, so those cells get span 2; the footer and total bands sum seats and
// totals.
const char* const rowsTemplate = R"([columns]
No | 1 | right
Movie | 3
Seats | 1 | right
Total | 1 | right

[group-header]
{{date}} {{weekday}} | <

[detail]
{{ticketno}} | {{movie}} | {{seats}} | {{total}}

[group-footer]
{{count}} on {{date}} | < | {{seats}} | {{total}}

[total]
{{count}} in all | < | {{totals.seats}} | {{totals.total}}
)";

} // namespace

// Both rows must give the same table rows; only the extra HTML block differs.
void TestReportTemplate::reportRows_data()
{
    // A band that lists a date's tickets needs them all at hand; without one
    // each ticket's values are made for its row alone. The rows are the same.
    QTest::addColumn<QString>("footer");
    QTest::addColumn<QString>("html");
    QTest::newRow("no band lists tickets") << QString() << QString();
    // The footer walks the dates and their tickets, so tickets 1 and 2 come under 7 March and
    // ticket 3 under 8 March.
    QTest::newRow("the footer lists them")
        << "[report-footer]\n{{#dates}}{{date}}:{{#tickets}} {{ticketno}}{{/tickets}};{{/dates}}"
        << "07/03/2003: 1 2;08/03/2003: 3;";
}

void TestReportTemplate::reportRows()
{
    QFETCH(QString, footer);
    QFETCH(QString, html);
    const LoadedTemplate loaded =
        ParseReportTemplate(QLatin1String(rowsTemplate) + footer, "rows.rpt");
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    const QDate d7(2003, 3, 7), d8(2003, 3, 8);
    const RenderedReport report =
        RenderReport(loaded.report, ReportFilter{},
                     {ticket(1, d7, 100, 2, "ONLINE"), ticket(2, d7, 60, 1, "TELE"),
                      ticket(3, d8, 100, 3, "ONLINE")},
                     Context);
    // The table is always the first block; a report footer adds an HTML block after it.
    QCOMPARE(report.blocks.size(), html.isEmpty() ? 1 : 2);
    if (!html.isEmpty())
        QCOMPARE(report.blocks.last().html.trimmed(), html);
    const QList<ReportRow>& rows = report.blocks.first().rows;

    // Turns each cell into text@column+span, so the expected list below checks text, place and
    // width at once.
    auto texts = [](const ReportRow& row) {
        QStringList out;
        for (const ReportCell& c : row.cells)
            out << QStringLiteral("%1@%2+%3").arg(c.text).arg(c.column).arg(c.span);
        return out;
    };
    // Ticket 2 is 60 + 10 + 1.25 = 71.25, so 7 March sums to 222.50 + 71.25 = 293.75 with 3 seats;
    // adding ticket 3's 333.75 gives 627.50 and 6 seats. Weekday names follow each date.
    const QList<QStringList> expected{
        {"07/03/2003 Fri@0+2"},
        {"1@0+1", "A | B & <C>@1+1", "2@2+1", "222.50@3+1"},
        {"2@0+1", "A | B & <C>@1+1", "1@2+1", "71.25@3+1"},
        {"2 on 07/03/2003@0+2", "3@2+1", "293.75@3+1"},
        {"08/03/2003 Sat@0+2"},
        {"3@0+1", "A | B & <C>@1+1", "3@2+1", "333.75@3+1"},
        {"1 on 08/03/2003@0+2", "3@2+1", "333.75@3+1"},
        {"3 in all@0+2", "6@2+1", "627.50@3+1"},
    };
    QCOMPARE(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(texts(rows.at(i)), expected.at(i));
    QCOMPARE(rows.at(0).kind, RowKind::GroupHeader);
    QCOMPARE(rows.at(1).kind, RowKind::Detail);
    QCOMPARE(rows.at(3).kind, RowKind::GroupFooter);
    QCOMPARE(rows.last().kind, RowKind::Total);
}

void TestReportTemplate::longReportTellsProgressAndStops()
{
    const LoadedTemplate loaded = ParseReportTemplate(QLatin1String(rowsTemplate), "rows.rpt");
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    QList<ReportTicket> tickets;
    for (int i = 1; i <= 20000; ++i)
        tickets.append(ticket(i, QDate(2003, 3, 1).addDays(i / 1000), 100, 1, "ONLINE"));

    // Two steps a ticket, told now and then, in order, up to the end.
    QList<qint64> told;
    RenderedReport report = RenderReport(loaded.report, ReportFilter{}, tickets, Context,
                                         [&](qint64 done, qint64 total) {
                                             // Any total other than two steps a ticket, 40000,
                                             // cancels the run, so the !cancelled check below also
                                             // proves the total.
                                             if (total != 40000)
                                                 return false;
                                             told.append(done);
                                             return true;
                                         });
    QVERIFY(!report.cancelled);
    // One detail row a ticket, a header and a footer for each of the 21 dates, and one grand total
    // row.
    QCOMPARE(report.blocks.first().rows.size(), 20000 + 2 * 21 + 1); // 21 show dates
    // Progress is reported in batches: at least 10 times, and at most 300, out of 40000 steps.
    QVERIFY(told.size() >= 10 && told.size() <= 300);
    QCOMPARE(told.first(), 0);
    QCOMPARE(told.last(), 40000);
    QVERIFY(std::is_sorted(told.cbegin(), told.cend()));

    // Stopped half way: nothing to print.
    report = RenderReport(loaded.report, ReportFilter{}, tickets, Context,
                          [](qint64 done, qint64) { return done < 20000; });
    QVERIFY(report.cancelled);
    QVERIFY(report.blocks.isEmpty());
}

void TestReportTemplate::rowValuesKeepTheirColumns()
{
    // The unit separator, which the cells of a row are split at, in a name.
    const LoadedTemplate loaded = ParseReportTemplate(QLatin1String(rowsTemplate), "rows.rpt");
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    ReportTicket t = ticket(1, QDate(2003, 3, 7), 100, 2, "ONLINE");
    // The 0x1f characters are removed from the value, so the row still has four cells and the next
    // cells keep their columns.
    t.movie = QStringLiteral("SPLIT\x1fNAME\x1f");
    const RenderedReport report = RenderReport(loaded.report, ReportFilter{}, {t}, Context);
    const ReportRow& detail = report.blocks.first().rows.at(1);
    QCOMPARE(detail.kind, RowKind::Detail);
    QCOMPARE(detail.cells.size(), 4);
    QCOMPARE(detail.cells.at(1).text, QStringLiteral("SPLITNAME"));
    QCOMPARE(detail.cells.at(2).text, QStringLiteral("2"));
    QCOMPARE(detail.cells.at(3).text, QStringLiteral("222.50"));
}

void TestReportTemplate::cancelledTicketsOutOfTotals()
{
    // The valid sums leave CANCEL tickets out but keep COMPLIMENT ones; the statuses section still
    // lists every status.
    const LoadedTemplate loaded =
        ParseReportTemplate(QStringLiteral("[columns]\nA\nB\n"
                                           "[group-footer]\n{{valid.count}} {{valid.seats}} | "
                                           "{{valid.total}}\n"
                                           "[total]\n{{valid.count}} {{valid.seats}} | "
                                           "{{valid.total}}\n"
                                           "[report-footer]\n{{#statuses}}{{status}} {{count}} "
                                           "{{total}};{{/statuses}}\n"),
                            "sold.rpt");
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    const QDate d7(2003, 3, 7), d8(2003, 3, 8);
    const RenderedReport report =
        RenderReport(loaded.report, ReportFilter{},
                     {ticket(1, d7, 100, 2, "ONLINE"), ticket(2, d7, 60, 1, "CANCEL"),
                      ticket(3, d8, 60, 1, "CANCEL"), ticket(4, d8, 100, 1, "COMPLIMENT")},
                     Context);
    QCOMPARE(report.blocks.size(), 2);
    QStringList rows;
    for (const ReportRow& row : report.blocks.first().rows)
        rows << row.cells.at(0).text + QLatin1Char('|') + row.cells.at(1).text;
    // 7 March keeps only ticket 1 (2 seats, 222.50); 8 March keeps only ticket 4 (1 seat, 100 + 10
    // + 1.25 = 111.25); the grand total is 2 tickets, 3 seats, 333.75.
    QCOMPARE(rows, (QStringList{"1 2|222.50", "1 1|111.25", "2 3|333.75"}));
    // Their value is still told, by status.
    QCOMPARE(report.blocks.last().html,
             QStringLiteral("CANCEL 2 142.50;COMPLIMENT 1 111.25;ONLINE 1 222.50;\n"));
}

void TestReportTemplate::contextGivesTheatreUserAndTime()
{
    RenderedReport report;
    {
        // loaded goes out of scope at the end of this block, so the footer call below shows that
        // the rendered report no longer needs the template.
        const LoadedTemplate loaded = ParseReportTemplate(
            QStringLiteral(
                "[page]\nfooter = {{theatre}}, {{title}}, {{printed}}: {{page}}/{{pages}}"
                "\n[report-header]\n{{theatre}}, {{printed}}{{#user}} by "
                "{{user}}{{/user}}"),
            "context.rpt");
        QVERIFY2(loaded.ok, qPrintable(loaded.error));
        const ReportContext context{QStringLiteral("GRAND"), QStringLiteral("ANITA"),
                                    QDateTime(QDate(2003, 3, 7), QTime(18, 45, 59))};
        report = RenderReport(loaded.report, ReportFilter{}, {}, context);
        // The print time shows minutes only, so the 59 seconds are dropped; the user section
        // prints only for a non-empty user.
        QCOMPARE(report.blocks.first().html, QStringLiteral("GRAND, 07/03/2003 18:45 by ANITA"));
        const RenderedReport nobody =
            RenderReport(loaded.report, ReportFilter{}, {},
                         {QStringLiteral("GRAND"), QString(), context.printed});
        QCOMPARE(nobody.blocks.first().html, QStringLiteral("GRAND, 07/03/2003 18:45"));
    }
    // The footer, compiled with the template, outlives it.
    QCOMPARE(report.footer(2, 3), QStringLiteral("GRAND, General Report, 07/03/2003 18:45: 2/3"));
}

void TestReportTemplate::htmlValuesEscaped()
{
    const LoadedTemplate loaded = ParseReportTemplate(
        QStringLiteral("[ticket]\n<p>{{movie}}</p><img src=\"qr:{{qr}}\">\n"), "t.rpt");
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    ReportTicket t = ticket(57, QDate(2003, 3, 7), 100, 1, "ONLINE");
    t.movie = QStringLiteral("O'NEIL & \"SONS\" <script>");
    t.seatList = {QStringLiteral("A7"), QStringLiteral("A8")};
    // The same ticket is passed twice, which gives two ticket blocks with a page break between
    // them, three blocks in all.
    const RenderedReport report = RenderReport(loaded.report, TicketFilter(57), {t, t}, Context);
    QCOMPARE(report.title, QStringLiteral("Ticket 57"));
    // One ticket a page.
    QCOMPARE(report.blocks.size(), 3);
    QCOMPARE(report.blocks.at(1).type, ReportBlock::Type::PageBreak);
    // Values in HTML have the apostrophe, ampersand, quotes and angle brackets escaped. The QR
    // value joins the seats with a space, and HALL and SHOW are 0 because the helper never sets
    // them.
    QCOMPARE(report.blocks.at(0).html,
             QStringLiteral("<p>O&#39;NEIL &amp; &quot;SONS&quot; &lt;script&gt;</p>"
                            "<img src=\"qr:TIRAVO;TICKET=57;DATE=2003-03-07;HALL=0;SHOW=0;"
                            "SEATS=A7 A8\">\n"));
}

void TestReportTemplate::emptyReport()
{
    const LoadedTemplate loaded =
        ParseReportTemplate(QLatin1String(rowsTemplate) +
                                QStringLiteral("[report-header]\n<h1>{{title}}: {{range}}</h1>\n"
                                               "[no-data]\n<p>No tickets</p>\n"),
                            "rows.rpt");
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    // A range whose start follows its end is printed as given, and the Cancel kind gives the title
    // Cancelled Tickets.
    const RenderedReport report = RenderReport(
        loaded.report, FilterOf({BookingReport::Cancel, QDate(2003, 3, 14), QDate(2003, 3, 7)}), {},
        Context);
    // With no tickets, the no-data block follows the header and no table block is made.
    QCOMPARE(report.blocks.size(), 2);
    QCOMPARE(report.blocks.at(0).html,
             QStringLiteral("<h1>Cancelled Tickets: 14/03/2003 to 07/03/2003</h1>"));
    QCOMPARE(report.blocks.at(1).html, QStringLiteral("<p>No tickets</p>\n"));
}

// No application object is created, because none of these tests uses one.
QTEST_APPLESS_MAIN(TestReportTemplate)
#include "tst_reporttemplate.moc"
