#pragma once

// What the benchmarks that run counter processes share: the counter driver
// of the tests, and percentiles of timings.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace tiravo::bench {

// The counter driver built with the tests; empty (and said) when it is not.
inline QString CounterDriver()
{
    const QString driver = QDir(QCoreApplication::applicationDirPath())
                               .filePath(QStringLiteral("../tests/counter_driver"));
    if (QFileInfo::exists(driver))
        return driver;
    std::fprintf(stderr, "counter_driver is not built (%s)\n", qPrintable(driver));
    return {};
}

// The value below which the share p (0 to 1) of the values lie.
inline double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

} // namespace tiravo::bench
