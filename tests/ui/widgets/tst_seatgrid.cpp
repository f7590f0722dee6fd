#include "ui/widgets/SeatGrid.h"

#include <QAccessible>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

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
};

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
    QCOMPARE(pressed.at(0).at(0).toInt(), 777);
    QCOMPARE(pressed.at(0).at(1).toBool(), range);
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
    QCOMPARE(grid.cursorCell(), 0);

    // The cursor stops at the edges of the grid.
    QTest::keyClick(&grid, Qt::Key_Left);
    QTest::keyClick(&grid, Qt::Key_Up);
    QCOMPARE(grid.cursorCell(), 0);
    QTest::keyClick(&grid, Qt::Key_Right);
    QTest::keyClick(&grid, Qt::Key_Down);
    QCOMPARE(grid.cursorCell(), 51);
    QVERIFY(pressed.isEmpty());

    QTest::keyClick(&grid, Qt::Key_Space);
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(pressed.takeFirst(), (QVariantList{51, false}));

    // Shift+arrows press each new cell as a range.
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(pressed.size(), 2);
    QCOMPARE(pressed.at(1), (QVariantList{53, true}));

    QTest::keyClick(&grid, Qt::Key_End);
    QCOMPARE(grid.cursorCell(), 99);
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier); // nowhere to go
    QCOMPARE(pressed.size(), 2);
    QTest::keyClick(&grid, Qt::Key_Home);
    QCOMPARE(grid.cursorCell(), 50);
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(&grid, Qt::Key_Down);
    QCOMPARE(grid.cursorCell(), 950);
}

void TestSeatGrid::screenReaderHearsTheCursorCell()
{
    SeatGrid grid;
    grid.resize(1270, 800);
    grid.cells().fill(SeatPicture::Empty);
    grid.cells()[1] = SeatCell{SeatPicture::Seat, 1};
    grid.refresh();
    grid.show();
    QVERIFY(QTest::qWaitForWindowActive(&grid));

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&grid);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Seat plan"));
    QCOMPARE(iface->childCount(), CellCount);
    QAccessibleInterface* cell = iface->child(57);
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("Row B, place 8, empty"));
    QCOMPARE(iface->indexOfChild(cell), 57);
    QCOMPARE(iface->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);

    // The cell under the cursor is the focused child, and named in the
    // grid's description.
    grid.setFocus();
    QVERIFY(iface->focusChild());
    QCOMPARE(iface->focusChild()->text(QAccessible::Name), QStringLiteral("Row A, place 1, empty"));
    QTest::keyClick(&grid, Qt::Key_Right);
    QCOMPARE(iface->focusChild()->text(QAccessible::Name),
             QStringLiteral("Row A, place 2, seat 1"));
    QVERIFY(iface->focusChild()->state().focused);
    QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("Row A, place 2, seat 1"));

    grid.cells()[1] = SeatCell{SeatPicture::Empty};
    grid.refresh();
    QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("Row A, place 2, empty"));
}

QTEST_MAIN(TestSeatGrid)
#include "tst_seatgrid.moc"
