/*
 * Builds the legend of seat pictures: for each entry a small widget paints the picture through
 * SeatGrid's PaintSeatPicture and carries the caption as its accessible name, and a translated
 * label sits beside it in a grid two rows high.
 */
#include "ui/widgets/SeatLegend.h"

#include "ui/widgets/SeatGrid.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

namespace tiravo {

namespace {

class LegendPicture : public QWidget
{
public:
    explicit LegendPicture(SeatPicture picture) : picture_(picture) { setFixedSize(22, 24); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        PaintSeatPicture(p, QRectF(rect()), picture_);
    }

private:
    SeatPicture picture_;
};

} // namespace

SeatLegend::SeatLegend(QWidget* parent) : QWidget(parent)
{
    const std::pair<SeatPicture, const char*> entries[] = {
        {SeatPicture::Blank, QT_TR_NOOP("Blank")},
        {SeatPicture::Booked, QT_TR_NOOP("Booked")},
        {SeatPicture::Selected, QT_TR_NOOP("Selected")},
        {SeatPicture::Telephone, QT_TR_NOOP("Telephone")},
        {SeatPicture::Complimentary, QT_TR_NOOP("Complimentary")},
        {SeatPicture::Reserved, QT_TR_NOOP("Reserved")},
        {SeatPicture::Held, QT_TR_NOOP("Held online")},
    };
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < int(std::size(entries)); ++i) {
        auto* picture = new LegendPicture(entries[i].first);
        picture->setAccessibleName(tr(entries[i].second));
        // Entries fill the grid column by column, each taking a picture column and a caption
        // column: entry 4 goes to row 0, columns 4 and 5, entry 5 to row 1, columns 4 and 5.
        grid->addWidget(picture, i % 2, (i / 2) * 2);
        grid->addWidget(new QLabel(tr(entries[i].second)), i % 2, (i / 2) * 2 + 1);
    }
    // The empty third row takes any spare height, so the two rows stay at the top.
    grid->setRowStretch(2, 1);
}

} // namespace tiravo
