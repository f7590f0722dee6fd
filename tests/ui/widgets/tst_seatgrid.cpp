/*
 * Qt Test cases for the seat map widgets. SeatGrid lays out a grid of 50 places per row and 20
 * rows, paints a picture for each cell, and turns mouse clicks and keys into cellPressed(cell,
 * range). It also exposes each cell to screen readers. SeatMapView wraps a grid and zooms it by
 * wheel, keys or buttons. fillMap builds a small hall used by the palette and zoom slots. The
 * other slots use a default grid. Cell indexes run row by row, so 0 is row A place 1 and 51 is row
 * B place 2.
 */
#include "ui/widgets/SeatGrid.h"
#include "ui/widgets/SeatMapView.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace tiravo;

class TestSeatGrid : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void allCellsFitTheWidth_data();
    void allCellsFitTheWidth();
    void picturesTellStatesApart();
    void mouseButtons_data();
    void mouseButtons();
    void keyboard();
    void screenReaderHearsTheCursorCell();
    void screenAcrossTheTop_data();
    void screenAcrossTheTop();
    void sameOnADarkPalette();
    void numbersStandOutOnTheirClass_data();
    void numbersStandOutOnTheirClass();
    void zoomKeepsTheSeatInPlace();
};

namespace {

// A map of a booking screen: seats of two classes in every state.
void fillMap(SeatGrid& grid)
{
    // The booking placement puts numbers below pictures, which is the layout the palette and zoom
    // checks compare.
    grid.setNumberPlacement(SeatGrid::NumberPlacement::BelowPicture);
    grid.setRowCount(12);
    // Starts every cell as NoSeat so that places 31 to 50 stay empty once only the first 30 are
    // filled.
    grid.cells().fill(SeatPicture::NoSeat);
    const SeatPicture states[] = {SeatPicture::Blank,         SeatPicture::Booked,
                                  SeatPicture::Selected,      SeatPicture::Telephone,
                                  SeatPicture::Complimentary, SeatPicture::Reserved};
    for (int cell = 0; cell < grid.cells().cellCount(); ++cell) {
        if (PlaceOfCell(cell) >= 30)
            continue;
        // States cycle by cell index, so each row holds all six. For example, cell 7 gets states[7
        // % 6], which is Booked.
        const SeatPicture state = states[cell % 6];
        // Rows 0 to 5 take one class colour and rows 6 to 11 the other. The last field is true for
        // every state except Blank and Selected.
        grid.cells()[cell] =
            SeatCell{state, PlaceOfCell(cell) + 1, RowOfCell(cell) < 6 ? 0xb27200 : 0x009fe6, 1,
                     state != SeatPicture::Blank && state != SeatPicture::Selected};
    }
    grid.setPlaceCount(30);
    // Called after writing to cells() in place. The accessibility slot shows that refresh is what
    // brings the widget up to date with such edits.
    grid.refresh();
}

} // namespace

void TestSeatGrid::allCellsFitTheWidth_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1280 wide") << QSize(1270, 900);
    QTest::newRow("1920 wide") << QSize(1910, 1000);
    QTest::newRow("short and wide") << QSize(2500, 400);
}

void TestSeatGrid::allCellsFitTheWidth()
{
    QFETCH(QSize, size);
    SeatGrid grid;
    grid.resize(size);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QRect area = grid.rect();
    // Cells 0, 49, 950 and 999 are the first and last places of the first and last rows, so all
    // four corners are checked. Each also round-trips through cellAt.
    for (int cell : {0, 49, 950, 999}) {
        QVERIFY2(area.contains(grid.cellRect(cell)), qPrintable(QString::number(cell)));
        QCOMPARE(grid.cellAt(grid.cellRect(cell).center()), cell);
    }
    // Cells never overlap and stay large enough to click.
    QVERIFY(grid.cellRect(0).right() < grid.cellRect(1).left());
    QVERIFY(grid.cellRect(0).bottom() < grid.cellRect(50).top());
    QVERIFY(grid.pictureRect(0).width() >= 16);
    // Row letters sit left of the first cell: no cell there.
    QCOMPARE(grid.cellAt(QPoint(grid.cellRect(0).left() - 2, grid.cellRect(0).center().y())), -1);
}

void TestSeatGrid::picturesTellStatesApart()
{
    // Every picture but NoSeat is drawn, and no two look alike.
    QList<QImage> images;
    for (int p = 0; p < SeatPictureCount; ++p) {
        QImage image(32, 32, QImage::Format_ARGB32);
        // The black ground lets NoSeat be compared with a plain black image, which proves that it
        // draws nothing.
        image.fill(Qt::black);
        QPainter painter(&image);
        PaintSeatPicture(painter, QRectF(0, 0, 32, 32), SeatPicture(p));
        painter.end();
        images.append(image);
    }
    QImage black(32, 32, QImage::Format_ARGB32);
    black.fill(Qt::black);
    QCOMPARE(images.at(int(SeatPicture::NoSeat)), black);
    for (int a = 0; a < images.size(); ++a) {
        for (int b = a + 1; b < images.size(); ++b) {
            // Seat and Blank are the only pair allowed to look identical. The check relies on Seat
            // coming before Blank in the enum, since only a < b pairs are tried.
            const bool sameLook =
                SeatPicture(a) == SeatPicture::Seat && SeatPicture(b) == SeatPicture::Blank;
            if (!sameLook)
                QVERIFY2(images.at(a) != images.at(b),
                         qPrintable(QStringLiteral("%1 %2").arg(a).arg(b)));
        }
    }
}

void TestSeatGrid::mouseButtons_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // range is true only when Shift is held alone, with either the left or the right button.
    // Adding Ctrl or Alt to Shift gives a plain press, and the middle button presses like the
    // others.
    QTest::addColumn<bool>("range");
    QTest::newRow("left") << Qt::LeftButton << Qt::KeyboardModifiers() << false;
    QTest::newRow("right") << Qt::RightButton << Qt::KeyboardModifiers() << false;
    QTest::newRow("middle") << Qt::MiddleButton << Qt::KeyboardModifiers() << false;
    QTest::newRow("shift") << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
    QTest::newRow("shift, right") << Qt::RightButton << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                  << true;
    QTest::newRow("ctrl+shift") << Qt::LeftButton
                                << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier)
                                << false;
    QTest::newRow("alt+shift") << Qt::LeftButton
                               << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::AltModifier)
                               << false;
}

void TestSeatGrid::mouseButtons()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, range);
    SeatGrid grid;
    grid.resize(1270, 800);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy pressed(&grid, &SeatGrid::cellPressed);
    // On the number over the top of the picture, as on the picture itself.
    QTest::mouseClick(&grid, button, modifiers, grid.pictureRect(777).topLeft() + QPoint(3, 2));
    QCOMPARE(pressed.size(), 1);
    // The signal carries the cell index first and the range flag second.
    QCOMPARE(pressed.at(0).at(0).toInt(), 777);
    QCOMPARE(pressed.at(0).at(1).toBool(), range);
    // A click also moves the keyboard cursor to the clicked cell.
    QCOMPARE(grid.cursorCell(), 777);
}

void TestSeatGrid::keyboard()
{
    SeatGrid grid;
    grid.resize(1270, 800);
    grid.show();
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    grid.setFocus();
    QSignalSpy pressed(&grid, &SeatGrid::cellPressed);
    // The cursor starts on the first cell before any key is pressed.
    QCOMPARE(grid.cursorCell(), 0);

    // The cursor stops at the edges of the grid.
    QTest::keyClick(&grid, Qt::Key_Left);
    QTest::keyClick(&grid, Qt::Key_Up);
    QCOMPARE(grid.cursorCell(), 0);
    QTest::keyClick(&grid, Qt::Key_Right);
    QTest::keyClick(&grid, Qt::Key_Down);
    // From 0, Right goes to 1 and Down adds one row of 50, giving 51.
    QCOMPARE(grid.cursorCell(), 51);
    // Moving the cursor never presses a cell; only Space or Shift+arrows do.
    QVERIFY(pressed.isEmpty());

    QTest::keyClick(&grid, Qt::Key_Space);
    QCOMPARE(pressed.size(), 1);
    // Space presses the cursor cell as a single cell, not a range.
    QCOMPARE(pressed.takeFirst(), (QVariantList{51, false}));

    // Shift+arrows press each new cell as a range.
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(pressed.size(), 2);
    // Two Shift+Right presses emit 52 and then 53, each flagged as a range.
    QCOMPARE(pressed.at(1), (QVariantList{53, true}));

    QTest::keyClick(&grid, Qt::Key_End);
    // End jumps to the last place of the current row: row B ends at 99.
    QCOMPARE(grid.cursorCell(), 99);
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier); // nowhere to go
    QCOMPARE(pressed.size(), 2);
    QTest::keyClick(&grid, Qt::Key_Home);
    // Home jumps to the first place of the row, 50.
    QCOMPARE(grid.cursorCell(), 50);
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(&grid, Qt::Key_Down);
    // Thirty Down presses from row B stop at row T, since the cursor never leaves the 20 rows, so
    // the result is 950.
    QCOMPARE(grid.cursorCell(), 950);
}

void TestSeatGrid::screenReaderHearsTheCursorCell()
{
    SeatGrid grid;
    grid.resize(1270, 800);
    // Every cell is Empty except cell 1, a Seat numbered 1, so the spoken names can be told apart.
    grid.cells().fill(SeatPicture::Empty);
    grid.cells()[1] = SeatCell{SeatPicture::Seat, 1};
    grid.refresh();
    grid.show();
    QVERIFY(QTest::qWaitForWindowActive(&grid));

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&grid);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Seat plan"));
    // One accessible child for every cell, the unused ones included.
    QCOMPARE(iface->childCount(), CellCount);
    QAccessibleInterface* cell = iface->child(57);
    QVERIFY(cell);
    // Child 57 is 50 + 7: row index 1 gives letter B, and place index 7 gives place 8.
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("Row B, place 8, empty"));
    QCOMPARE(iface->indexOfChild(cell), 57);
    // Hit-testing the child's centre returns the same child, so child rects match the drawn cells.
    QCOMPARE(iface->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);

    // The cell under the cursor is the focused child, and named in the
    // grid's description.
    grid.setFocus();
    QVERIFY(iface->focusChild());
    // With focus on the grid, the focused child is the cursor cell, cell 0.
    QCOMPARE(iface->focusChild()->text(QAccessible::Name), QStringLiteral("Row A, place 1, empty"));
    QTest::keyClick(&grid, Qt::Key_Right);
    QCOMPARE(iface->focusChild()->text(QAccessible::Name),
             QStringLiteral("Row A, place 2, seat 1"));
    QVERIFY(iface->focusChild()->state().focused);
    // The grid's description repeats the name of the focused cell, so it follows the cursor.
    QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("Row A, place 2, seat 1"));

    grid.cells()[1] = SeatCell{SeatPicture::Empty};
    grid.refresh();
    // After the cell is edited and refresh is called, the description reflects the new state
    // without any cursor move.
    QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("Row A, place 2, empty"));
}

void TestSeatGrid::screenAcrossTheTop_data()
{
    // The designer row keeps the default placement with numbers over the pictures; the other two
    // rows use the booking placement.
    QTest::addColumn<bool>("booking"); // numbers below the pictures, else over them
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("places");
    QTest::newRow("designer") << false << 20 << 50;
    QTest::newRow("small hall") << true << 3 << 8;
    QTest::newRow("large hall") << true << 20 << 50;
}

void TestSeatGrid::screenAcrossTheTop()
{
    QFETCH(bool, booking);
    QFETCH(int, rows);
    QFETCH(int, places);
    SeatGrid grid;
    if (booking)
        grid.setNumberPlacement(SeatGrid::NumberPlacement::BelowPicture);
    grid.setRowCount(rows);
    grid.setPlaceCount(places);
    grid.resize(1000, 620);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Above row A, across every place of the row, and drawn.
    const QRect screen = grid.screenRect();
    QVERIFY(screen.bottom() < grid.cellRect(0).top());
    QVERIFY(screen.left() <= grid.cellRect(0).left());
    // The screen must reach the right edge of the last used place, with one pixel of slack.
    QVERIFY(screen.right() >= grid.cellRect(places - 1).right() - 1);
    QVERIFY(grid.rect().contains(screen));
    // The screen band is not a cell, so clicks on it press nothing.
    QCOMPARE(grid.cellAt(screen.center()), -1);
    const QImage image = grid.grab(screen).toImage();
    int lit = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            lit += qGray(image.pixel(x, y)) > 128 ? 1 : 0;
    }
    // Counting light pixels over the screen band and requiring more than its width shows that
    // something visible is drawn there, not just reserved space.
    QVERIFY2(lit > screen.width(), qPrintable(QString::number(lit)));
    // The rows still fit below it.
    QVERIFY(grid.rect().contains(grid.cellRect(CellIndexOf(rows - 1, places - 1))));
}

void TestSeatGrid::sameOnADarkPalette()
{
    // The map paints its own black ground and colours: a dark desktop leaves
    // it exactly as legible as a light one.
    SeatGrid grid;
    fillMap(grid);
    grid.resize(900, 500);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QImage light = grid.grab().toImage();
    const QPalette before = QApplication::palette();
    QPalette dark(QColor(40, 40, 44), QColor(30, 30, 32));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    QApplication::setPalette(dark);
    const QImage darkImage = grid.grab().toImage();
    // The old palette is restored before comparing, so a failed comparison cannot leave the dark
    // palette in place for later slots.
    QApplication::setPalette(before);
    // The comparison is pixel-exact: the desktop palette must change nothing in the grid.
    QCOMPARE(darkImage, light);
}

void TestSeatGrid::numbersStandOutOnTheirClass_data()
{
    QTest::addColumn<QColor>("ground");
    QTest::addColumn<QColor>("number");
    // The five colours that new databases give their classes, and extremes.
    QTest::newRow("blue") << QColor(0, 114, 178) << QColor(Qt::white);
    QTest::newRow("orange") << QColor(230, 159, 0) << QColor(Qt::black);
    QTest::newRow("green") << QColor(0, 158, 115) << QColor(Qt::black);
    QTest::newRow("pink") << QColor(204, 121, 167) << QColor(Qt::black);
    QTest::newRow("yellow") << QColor(240, 228, 66) << QColor(Qt::black);
    QTest::newRow("dark red") << QColor(128, 0, 0) << QColor(Qt::white);
    QTest::newRow("black") << QColor(Qt::black) << QColor(Qt::white);
    QTest::newRow("white") << QColor(Qt::white) << QColor(Qt::black);
}

void TestSeatGrid::numbersStandOutOnTheirClass()
{
    QFETCH(QColor, ground);
    QFETCH(QColor, number);
    // Each class colour must give the number colour listed in the data: white on dark grounds and
    // black on light ones.
    QCOMPARE(NumberColourOn(ground), number);
}

void TestSeatGrid::zoomKeepsTheSeatInPlace()
{
    QWidget screen;
    auto* grid = new SeatGrid;
    fillMap(*grid);
    auto* view = new SeatMapView(grid);
    // The shortcuts are attached to the whole screen, which is why they still work further down
    // while the zoom buttons hold focus.
    view->addZoomKeys(&screen);
    auto* layout = new QVBoxLayout(&screen);
    layout->addWidget(view);
    QWidget* buttons = view->createZoomButtons();
    layout->addWidget(buttons);
    screen.resize(800, 500);
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    QSignalSpy changed(view, &SeatMapView::zoomChanged);

    // At first the whole hall fits.
    QCOMPARE(view->zoom(), 0);
    // The fitted column pitch is kept so that returning to Fit can be checked against it.
    const int fitted = grid->columnPitch();
    QVERIFY(grid->width() <= view->viewport()->width());
    // This is the last seat fillMap fills: row index 11, place index 29.
    QVERIFY(view->viewport()->rect().contains(grid->cellRect(11 * SeatsPerRow + 29)));

    // Ctrl+wheel over seat F20: larger seats, F20 still under the mouse.
    const int seat = CellIndexOf(5, 19);
    const QPoint mouse = grid->mapTo(view->viewport(), grid->pictureRect(seat).center());
    // (The grid leaves the wheel to the view, as the mouse's own events reach it.)
    auto turn = [&](int delta, Qt::KeyboardModifiers modifiers) {
        // A delta of 120 is one notch of a standard mouse wheel.
        QWheelEvent wheel(mouse, view->viewport()->mapToGlobal(mouse), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
    };
    for (int notch = 0; notch < 3; ++notch)
        turn(120, Qt::ControlModifier);
    // One zoomChanged is emitted per notch.
    QCOMPARE(changed.size(), 3);
    QVERIFY(view->zoom() > fitted);
    // Once zoomed, the zoom value is the grid's column pitch in pixels.
    QCOMPARE(grid->columnPitch(), view->zoom());
    QVERIFY(grid->width() > view->viewport()->width());
    // The view scrolls while it zooms, so the seat under the mouse is still F20.
    QCOMPARE(grid->cellAt(grid->mapFrom(view->viewport(), mouse)), seat);
    // A wheel without Ctrl scrolls instead.
    const int scrolled = view->verticalScrollBar()->value();
    turn(-120, Qt::NoModifier);
    QCOMPARE(changed.size(), 3);
    // A negative delta scrolls the view down and leaves the zoom alone.
    QVERIFY(view->verticalScrollBar()->value() > scrolled);

    // The cell cursor stays in view as it moves.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End);
    const QRect last = grid->cellRect(grid->cursorCell());
    // Jumping with End scrolls the view so that the new cursor cell lies fully inside the
    // viewport.
    QVERIFY(view->viewport()->rect().contains(
        QRect(grid->mapTo(view->viewport(), last.topLeft()), last.size())));

    // Keys from anywhere in the screen: smaller, back to fitting, and no
    // smaller than fitting; then larger, and Fit.
    buttons->setFocus();
    QTest::keyClick(buttons, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(changed.size(), 4);
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(buttons, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(view->zoom(), 0);
    // Enough Ctrl+Minus presses step back to 0, and the pitch returns exactly to the fitted value.
    QCOMPARE(grid->columnPitch(), fitted);
    const int steps = int(changed.size());
    QTest::keyClick(buttons, Qt::Key_Minus, Qt::ControlModifier);
    // At Fit, Ctrl+Minus changes nothing and emits no signal.
    QCOMPARE(changed.size(), steps);
    QTest::keyClick(buttons, Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(buttons, Qt::Key_Equal, Qt::ControlModifier);
    // Ctrl+Plus and Ctrl+Equal both zoom in, so the key works with or without Shift.
    QVERIFY(view->zoom() > fitted);
    QTest::keyClick(buttons, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(view->zoom(), 0);
    // Three signals since the count was taken: Plus, Equal, and the Ctrl+0 back to Fit.
    QCOMPARE(changed.size(), steps + 3);
    QCOMPARE(changed.last().at(0).toInt(), 0);
    // As large as it gets, no larger; a zoom restored is not announced.
    view->setZoom(1000);
    // Requested zooms are capped at 72.
    QCOMPARE(view->zoom(), 72);
    QTest::keyClick(buttons, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(view->zoom(), 72);
    // Ctrl+Plus at the cap does not zoom further, and neither it nor setZoom added a signal.
    QCOMPARE(changed.size(), steps + 3);
}

QTEST_MAIN(TestSeatGrid)
#include "tst_seatgrid.moc"
