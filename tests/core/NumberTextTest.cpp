/*
 * Checks fixedDecimalText, which writes a double with a fixed number of decimals, and
 * dataSizeText, which writes a byte count with one decimal; each rounds Nearest, Down or Up. The
 * cases pin values whose doubles sit just off the written decimal, carries through nines,
 * negatives, signed zero, NaN and infinity. Sizes step by 1024. At Nearest, sizes must equal Qt's
 * formattedDataSize in the C locale.
 */
#include "core/NumberText.h"

#include "support/QtPrinters.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

using namespace ondral;

namespace {

// Down and Up cut the value as it is written, never the binary double just
// beside it; a carry runs through nines into a new digit.
TEST(NumberText, FixedDecimalsRoundAsAsked)
{
    const struct {
        double value;
        int decimals;
        Rounding rounding;
        const char* text;
    } cases[] = {
        {0.97, 1, Rounding::Nearest, "1.0"},
        {0.97, 1, Rounding::Down, "0.9"},
        {0.97, 1, Rounding::Up, "1.0"},
        {0.95, 1, Rounding::Down, "0.9"},
        {0.999, 1, Rounding::Down, "0.9"},
        {0.999, 2, Rounding::Down, "0.99"},
        {0.3, 1, Rounding::Down, "0.3"},  // the double is just below 0.3
        {1.1, 1, Rounding::Up, "1.1"},    // and this one just above 1.1
        {2.0, 1, Rounding::Up, "2.0"},
        {5.0, 2, Rounding::Down, "5.00"},
        {0.0, 1, Rounding::Up, "0.0"},
        {300.0001, 1, Rounding::Up, "300.1"},
        {9.99, 1, Rounding::Up, "10.0"},
        {99.96, 0, Rounding::Up, "100"},
        {52.4288, 0, Rounding::Down, "52"},
        {1e-7, 2, Rounding::Up, "0.01"},
        {1e-7, 2, Rounding::Down, "0.00"},
        {-0.97, 1, Rounding::Down, "-1.0"},
        {-0.97, 1, Rounding::Up, "-0.9"},
        {-0.0, 1, Rounding::Down, "-0.0"},
        {std::numeric_limits<double>::quiet_NaN(), 1, Rounding::Down, "nan"},
        {std::numeric_limits<double>::infinity(), 1, Rounding::Up, "inf"},
    };
    // Down and Up round toward minus and plus infinity, not toward zero: -0.97 gives -1.0 Down and
    // -0.9 Up.
    for (const auto& c : cases)
        EXPECT_EQ(fixedDecimalText(c.value, c.decimals, c.rounding), c.text)
            << c.value << " to " << c.decimals << " places, rounding " << static_cast<int>(c.rounding);
}

TEST(NumberText, DataSizesRoundAsAsked)
{
    const struct {
        qint64 bytes;
        Rounding rounding;
        const char* text;
    } cases[] = {
        {0, Rounding::Down, "0 bytes"},
        {1023, Rounding::Up, "1023 bytes"},
        {1024, Rounding::Up, "1.0 kB"},
        {180'000, Rounding::Down, "175.7 kB"},
        {180'000, Rounding::Up, "175.8 kB"},
        {3'645'440, Rounding::Nearest, "3.5 MB"},
        {3'645'440, Rounding::Down, "3.4 MB"},
        {3'656'728, Rounding::Up, "3.5 MB"},
        {1'048'575, Rounding::Down, "1023.9 kB"},
        {1'048'575, Rounding::Up, "1024.0 kB"},
        {1'048'577, Rounding::Up, "1.1 MB"},
        {5LL << 30, Rounding::Down, "5.0 GB"},
    };
    // 180000 bytes is 175.78125 kB, giving 175.7 Down and 175.8 Up; 1048575 bytes is 1023.999 kB,
    // so Up gives 1024.0 kB and stays in kB instead of moving to MB.
    for (const auto& c : cases)
        EXPECT_EQ(dataSizeText(c.bytes, c.rounding), c.text) << c.bytes << " bytes";

    // Rounded to the nearest, the text is Qt's own, in the C locale.
    for (const qint64 bytes : {qint64(0), qint64(512), qint64(180'000), qint64(3'645'440), qint64(7) << 40})
        EXPECT_EQ(dataSizeText(bytes), QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat));
}

}  // namespace
