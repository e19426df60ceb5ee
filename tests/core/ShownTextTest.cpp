/*
 * Checks that withoutControlCharacters removes C0 controls, DEL and C1 controls from received
 * text, keeping line feeds and tabs. Every carriage return becomes a line end: CR LF becomes one
 * LF, and a lone CR becomes LF. Characters just beside the control ranges, such as space, tilde,
 * no-break space and U+2028, pass unchanged.
 */
#include "core/ShownText.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ondral;

namespace {

TEST(ShownText, ControlCharactersFromOutsideNeverReachAPasteOrAView)
{
    const struct {
        const char* name;
        QString received;
        QString kept;
    } cases[] = {
        {"plain text", QStringLiteral("Dear team, the report is done."), QStringLiteral("Dear team, the report is done.")},
        {"NUL inside", QStringLiteral("before") + QChar(0) + QStringLiteral("after"), QStringLiteral("beforeafter")},
        {"BEL alone", QStringLiteral("\u0007"), QString()},
        {"colour escape", QStringLiteral("\u001b[31mred\u001b[0m text"), QStringLiteral("[31mred[0m text")},
        {"every other C0, and DEL", QStringLiteral("a\u0001\u0008\u000b\u000c\u001f\u007fb"), QStringLiteral("ab")},
        {"C1, the terminal's single-character CSI among them", QStringLiteral("a\u0080\u009b2J\u009fb"), QStringLiteral("a2Jb")},
        {"line feeds and tabs stay", QStringLiteral("one\n\ttwo\n"), QStringLiteral("one\n\ttwo\n")},
        {"Windows line ends", QStringLiteral("one\r\ntwo\r\n"), QStringLiteral("one\ntwo\n")},
        {"lone carriage returns end lines", QStringLiteral("one\rtwo\r"), QStringLiteral("one\ntwo\n")},
        {"a return before a Windows line end", QStringLiteral("one\r\r\ntwo"), QStringLiteral("one\n\ntwo")},
        {"the neighbours of the control ranges stay", QStringLiteral(" ~\u00a0é \u2028 🎙"),
         QStringLiteral(" ~\u00a0é \u2028 🎙")},
    };
    // In the CR CR LF case, the lone CR and the CR LF pair each give one line end, so two line
    // feeds remain; only ESC is removed from a colour escape.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withoutControlCharacters(c.received), c.kept);
    }
}

}  // namespace
