// The counter's seat map on a full 1,000-seat hall (20 rows of 50, two
// classes) with every seat sold on 250 tickets: the refresh of the marks and
// figures, beside the literal refresh (every booking row compared with every
// cell, one colour query per seat); opening the booking screen up to a
// painted map; a seat click up to the repainted cell. PostgreSQL runs when
// TIRAVO_TEST_PG names a server, as ./test sets it.

#include "BenchDb.h"
#include "core/booking/SeatMap.h"
#include "core/db/Sql.h"
#include "ui/booking/FrmWindow.h"
#include "ui/widgets/SeatGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <benchmark/benchmark.h>

using namespace tiravo;
using namespace tiravo::bench;

namespace {

constexpr qint64 Hall = 1;
const QDate Day(2030, 1, 15);
const QSize ScreenSize(1280, 960);

bool run(const QString& sql, const QVariantList& values = {})
{
    return ExecuteSql(sql, values).ok();
}

// Opens the engine's database with the full hall, sold out on the EVENING show.
bool openSoldOutHall(benchmark::State& state)
{
    if (!OpenBenchDatabase(state, QStringLiteral("booking.db")))
        return false;
    for (const char* table : {"bookingdtl", "bookinghdr", "seat", "class", "moviedetail", "movie",
                              "distributor", "hall"})
        run(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    bool ok = run(QStringLiteral("insert into hall (hallid,hallname) values (1,'BIG')")) &&
              run(QStringLiteral("insert into distributor (did,name) values (1,'REELS')")) &&
              run(QStringLiteral("insert into class (classid,class,hallid,colorid,colorcode,"
                                 "charge,tax,surcharge) values (1,'GOLD',1,1,'1',100,20,5),"
                                 "(2,'SILVER',1,2,'2',60,10,2)")) &&
              run(QStringLiteral("insert into movie (movid,name,hallid,did,noofshows,dtfrom) "
                                 "values (1,'RUN',1,1,5,#?#)"),
                  {Day.addDays(-1)});
    const char* times[] = {"10:00", "13:00", "16:00", "19:00", "22:00"};
    const char* names[] = {"MORNING", "NOON", "MATINEE", "EVENING", "NIGHT"};
    for (int s = 0; ok && s < 5; ++s)
        ok = run(QStringLiteral("insert into moviedetail (sno,movid,showid,showname,timefrom) "
                                "values (?,1,?,'?','?')"),
                 {s + 1, s + 1, QString::fromLatin1(names[s]), QString::fromLatin1(times[s])});
    Transaction t;
    for (int cell = 0; ok && cell < CellCount; ++cell) {
        ok =
            run(QStringLiteral("insert into seat (seatid,classid,hallid,row,seatno,position) "
                               "values (?,?,1,'?',?,?)"),
                {cell + 1, cell < 500 ? 1 : 2, RowLetterOfCell(cell), PlaceOfCell(cell) + 1, cell});
    }
    for (int ticket = 0; ok && ticket < 250; ++ticket) {
        const int first = ticket * 4;
        ok = run(QStringLiteral("insert into bookinghdr (ticketno,showdt,showid,hallid,showname,"
                                "classid,movid,noofseats,amount,tax,surcharge,total,status,"
                                "bookedby) values (?,#?#,4,1,'EVENING',?,1,4,400,80,20,500,"
                                "'ONLINE','BENCH')"),
                 {ticket + 1, Day, first < 500 ? 1 : 2});
        for (int k = 0; ok && k < 4; ++k) {
            const int cell = first + k;
            ok = run(QStringLiteral("insert into bookingdtl (sno,ticketno,row,seatno) values "
                                    "(?,?,'?',?)"),
                     {cell + 1, ticket + 1, RowLetterOfCell(cell), PlaceOfCell(cell) + 1});
        }
    }
    ok = ok && t.commit();
    if (!ok)
        state.SkipWithError("the bench hall could not be stored");
    return ok;
}

const ShowKey Evening{Hall, Day, 4, QStringLiteral("EVENING")};

// The refresh as the booking screen does it: two booking queries and one for
// the figures, then the cells composed in memory.
void BM_RefreshSoldOutMap(benchmark::State& state)
{
    if (!openSoldOutHall(state))
        return;
    const DbResult<HallPlan> plan = LoadHallPlan(Hall);
    SeatCells cells;
    for (auto _ : state) {
        const DbResult<ShowBookings> bookings = LoadShowBookings(Evening);
        LayPlan(*plan, cells);
        MarkBookings(*plan, *bookings, cells);
        const SeatMapFigures figures = ComputeFigures(*plan, *bookings);
        if (figures.totalBooked != CellCount)
            state.SkipWithError("not sold out");
    }
    CloseDatabase();
}
BENCHMARK(BM_RefreshSoldOutMap)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"postgres"})
    ->Unit(benchmark::kMillisecond);

// The same refresh done literally: the plan laid with one colour query per
// seat, every booking row compared with every cell, the figures counted with
// a query per class.
void BM_RefreshSoldOutMapLiterally(benchmark::State& state)
{
    if (!openSoldOutHall(state))
        return;
    struct Cell
    {
        int number = 0;
        QString tag;
        int colour = 0;
        bool crossed = false;
        int picture = 0;
    };
    std::vector<Cell> cells(CellCount);
    for (auto _ : state) {
        const Recordset seats =
            OpenRecordset(QStringLiteral("select * from seat where hallid = ?"), {Hall});
        for (Cell& c : cells)
            c = Cell{};
        for (int r = 0; r < seats.RecordCount(); ++r) {
            const Recordset colour = OpenRecordset(
                QStringLiteral("select colorcode from class where classid=? and hallid=?"),
                {seats.rowValue(r, 1), Hall});
            Cell& c = cells[seats.rowValue(r, 5).toInt()];
            c.picture = 1;
            c.number = seats.rowValue(r, 4).toInt();
            c.tag = seats.rowValue(r, 3).toString();
            c.colour = colour.value(0).toInt();
        }
        const Recordset rows = OpenRecordset(
            QStringLiteral("select * from bookinghdr bh,bookingdtl bd where bh.hallid = ? and "
                           "showdt = #?# and showname = '?' and bh.ticketno = bd.ticketno"),
            {Hall, Day, QStringLiteral("EVENING")});
        const int seatNo = rows.fieldCount() - 1;
        const int row = rows.fieldCount() - 2;
        for (int r = 0; r < rows.RecordCount(); ++r) {
            for (Cell& c : cells) {
                if (c.number == rows.rowValue(r, seatNo).toInt() &&
                    c.tag == rows.rowValue(r, row).toString()) {
                    c.picture = 2;
                    c.crossed = true;
                }
            }
        }
        OpenRecordset(QStringLiteral("select * from telebookhdr th,telebookdtl td where "
                                     "th.hallid = ? and showdt = #?# and showname = '?' and "
                                     "th.ticketno = td.ticketno"),
                      {Hall, Day, QStringLiteral("EVENING")});
        const int total = OpenRecordset(QStringLiteral("select * from seat where hallid=?"), {Hall})
                              .RecordCount();
        int booked = 0;
        for (int classId = 1; classId <= 2; ++classId) {
            OpenRecordset(QStringLiteral("select * from seat where hallid=? and classid=?"),
                          {Hall, classId});
            const Recordset tickets = OpenRecordset(
                QStringLiteral("select * from bookinghdr where showdt=#?# and showid=4 and "
                               "classid=? and hallid=? and status='ONLINE'"),
                {Day, classId, Hall});
            for (int t = 0; t < tickets.RecordCount(); ++t)
                booked += tickets.rowValue(t, 7).toInt();
        }
        if (booked != CellCount || total != CellCount)
            state.SkipWithError("not sold out");
        benchmark::DoNotOptimize(cells.data());
    }
    CloseDatabase();
}
BENCHMARK(BM_RefreshSoldOutMapLiterally)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"postgres"})
    ->Unit(benchmark::kMillisecond);

// What the cashier waits for when opening the screen and choosing the show:
// hall, run and show list, the sold-out map with its figures, painted once.
void BM_OpenBookingScreen(benchmark::State& state)
{
    if (!openSoldOutHall(state))
        return;
    FrmWindow::SetClock([] { return QDateTime(Day, QTime(9, 0)); });
    QImage image(ScreenSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        FrmWindow screen(Hall);
        screen.resize(ScreenSize);
        screen.CmbShow->setCurrentIndex(
            screen.CmbShow->findText(QStringLiteral("EVENING"), Qt::MatchStartsWith));
        screen.render(&image);
        benchmark::DoNotOptimize(image.constBits());
        if (screen.ImgSeat->cells()[999].picture != SeatPicture::Booked)
            state.SkipWithError("the map was not marked");
    }
    CloseDatabase();
}
BENCHMARK(BM_OpenBookingScreen)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"postgres"})
    ->Unit(benchmark::kMillisecond);

// A click on a free seat up to the repainted cell (the MORNING show has none
// sold): the selection, the count, the fare, and the cell painted again.
void BM_SeatClick(benchmark::State& state)
{
    if (!openSoldOutHall(state))
        return;
    FrmWindow::SetClock([] { return QDateTime(Day, QTime(9, 0)); });
    FrmWindow screen(Hall);
    screen.resize(ScreenSize);
    screen.show();
    screen.CmbShow->setCurrentIndex(
        screen.CmbShow->findText(QStringLiteral("MORNING"), Qt::MatchStartsWith));
    QImage image(screen.ImgSeat->size(), QImage::Format_ARGB32_Premultiplied);
    screen.ImgSeat->render(&image);
    const int cell = 525;
    const QRegion repainted(screen.ImgSeat->cellRect(cell));
    for (auto _ : state) {
        screen.ImgSeat_Click(cell);
        screen.ImgSeat->render(&image, QPoint(), repainted);
        benchmark::DoNotOptimize(image.constBits());
    }
    CloseDatabase();
}
BENCHMARK(BM_SeatClick)->Arg(0)->ArgNames({"postgres"})->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
