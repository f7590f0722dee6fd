// The seat plan designer with a full hall (1,000 seats of one class): loading
// the plan, painting the grid, opening the designer on it, and saving it, on
// each engine. PostgreSQL runs when TIRAVO_TEST_PG names a server, as ./test
// sets it.

#include "BenchDb.h"
#include "core/db/Database.h"
#include "core/db/Sql.h"
#include "core/seatplan/SeatPlan.h"
#include "ui/seatplan/FrmSeatPlan.h"
#include "ui/widgets/SeatGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <benchmark/benchmark.h>

using namespace tiravo;
using namespace tiravo::bench;

namespace {

constexpr qint64 BenchHall = 901;
constexpr qint64 BenchClass = 901;
const QSize ScreenSize(1280, 960);

SeatCells fullPlan()
{
    SeatCells cells;
    cells.fill(SeatPicture::Seat);
    for (int row = 0; row < RowCount; ++row)
        ArrangeSeatNo(cells, RowStart(row));
    return cells;
}

// Opens the engine's database with one hall whose one class has 1,000 seats.
bool openWithFullHall(benchmark::State& state)
{
    if (!OpenBenchDatabase(state, QStringLiteral("seatplan.db")))
        return false;
    const bool ready =
        ExecuteSql(QStringLiteral("delete from seat where hallid=?"), {BenchHall}) &&
        ExecuteSql(QStringLiteral("delete from class where hallid=?"), {BenchHall}) &&
        ExecuteSql(QStringLiteral("delete from hall where hallid=?"), {BenchHall}) &&
        ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (?,'?')"),
                   {BenchHall, QStringLiteral("BENCH HALL")}) &&
        ExecuteSql(
            QStringLiteral("insert into class (classid,class,hallid,colorid,colorcode,charge,"
                           "tax,surcharge) values (?,'?',?,1,'1',100,10,5)"),
            {BenchClass, QStringLiteral("BENCH CLASS"), BenchHall}) &&
        SaveSeatPlan(BenchHall, BenchClass, fullPlan()).outcome == PlanSaveOutcome::Saved;
    if (!ready)
        state.SkipWithError("the bench hall could not be stored");
    return ready;
}

void closeHall()
{
    ExecuteSql(QStringLiteral("delete from seat where hallid=?"), {BenchHall});
    ExecuteSql(QStringLiteral("delete from class where hallid=?"), {BenchHall});
    ExecuteSql(QStringLiteral("delete from hall where hallid=?"), {BenchHall});
    CloseDatabase();
}

// Reading the 1,000 stored seats of the class onto the cells.
void BM_LoadSeatPlan(benchmark::State& state)
{
    if (!openWithFullHall(state))
        return;
    SeatCells cells;
    for (auto _ : state) {
        LoadSeatPlan(BenchHall, BenchClass, cells);
        benchmark::DoNotOptimize(cells[999].number);
    }
    closeHall();
}
BENCHMARK(BM_LoadSeatPlan)->Arg(0)->Arg(1)->ArgNames({"postgres"})->Unit(benchmark::kMillisecond);

// Building the grid widget and painting it whole with 1,000 numbered seats
// (the seat pictures are drawn afresh for every new grid).
void BM_BuildAndPaintGrid(benchmark::State& state)
{
    const SeatCells plan = fullPlan();
    QImage image(ScreenSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        SeatGrid grid;
        grid.resize(ScreenSize);
        grid.cells() = plan;
        grid.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BuildAndPaintGrid)->Unit(benchmark::kMillisecond);

// Opening the designer, choosing the hall and the class (which loads the
// plan) and painting the screen once: what the administrator waits for.
void BM_OpenDesignerWithPlan(benchmark::State& state)
{
    if (!openWithFullHall(state))
        return;
    QImage image(ScreenSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        FrmSeatPlan screen;
        screen.resize(ScreenSize);
        screen.CmbHall->setCurrentIndex(screen.CmbHall->findData(BenchHall));
        screen.CmbClass->setCurrentIndex(0);
        screen.render(&image);
        benchmark::DoNotOptimize(image.constBits());
        if (screen.Picture1->cells()[999].number != SeatsPerRow)
            state.SkipWithError("the plan did not load");
    }
    closeHall();
}
BENCHMARK(BM_OpenDesignerWithPlan)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"postgres"})
    ->Unit(benchmark::kMillisecond);

// Saving the 1,000-seat plan again: the clash check, the removal of the
// class's seats and the inserts, in one transaction.
void BM_SaveSeatPlan(benchmark::State& state)
{
    if (!openWithFullHall(state))
        return;
    const SeatCells plan = fullPlan();
    for (auto _ : state) {
        const SeatPlanSave saved = SaveSeatPlan(BenchHall, BenchClass, plan);
        if (saved.outcome != PlanSaveOutcome::Saved)
            state.SkipWithError("the save failed");
    }
    closeHall();
}
BENCHMARK(BM_SaveSeatPlan)->Arg(0)->Arg(1)->ArgNames({"postgres"})->Unit(benchmark::kMillisecond);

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
