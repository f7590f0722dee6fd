#pragma once

// A year of a ten-screen multiplex, for the measurements on a database of
// the size a cinema reaches: the halls with their seat plans, a new movie in
// every hall each fortnight with five shows a day, and every show sold as a
// cinema sells (more in the evening and at the weekend): counter tickets of
// one to four seats, telephone and complimentary tickets, cancellations, and
// telephone reservations with their callers. Ids follow the id rule: each
// table counts up from 1 in the order of the sales.
//
// Every show is sold from its own random numbers, so a database of one day
// holds exactly the tickets of that day in a database of the whole year:
// what differs between the two is the year before.

#include <QDate>
#include <QString>

namespace tiravo::bench {

struct YearPlan
{
    QDate lastDay = QDate::currentDate(); // the shows of this day are sold too
    int days = 365;
    quint32 seed = 2025;
};

struct YearFigures
{
    qint64 shows = 0;
    qint64 tickets = 0; // bookinghdr rows, cancelled ones included
    qint64 seats = 0;   // bookingdtl rows
    qint64 cancelled = 0;
    qint64 reservations = 0; // telebookhdr rows
};

inline constexpr int YearHalls = 10;
// The cashiers who sell: CASHIER1 to CASHIER8.
inline constexpr int YearCashiers = 8;

// Fills the open database, which holds the tables and nothing else of a
// cinema, with the plan's days. False with the reason when a statement failed.
bool FillYear(const YearPlan& plan, YearFigures* figures, QString* error);

} // namespace tiravo::bench
