/*
 * Prepares outside text for messages and terminals. It shortens text to a limit at a sentence or
 * word, quotes it with invisible characters escaped, and finds or removes control characters. Both
 * shortening routines cut within the limit, leave one place for the ellipsis and never end on the
 * first half of a surrogate pair.
 */
#include "core/ShownText.h"

#include <algorithm>

namespace ondral {

namespace {

// The end of the first sentence of `text` before `limit`: its closing mark
// followed by a space; -1 when there is none.
qsizetype firstSentenceEnd(const QString& text, qsizetype limit)
{
    // The bound requires the space after the mark to lie before `limit`. For "Hi. there" the mark
    // at 2 gives 3, so left(3) keeps "Hi.".
    for (qsizetype i = 0; i + 1 < std::min(limit, text.size()); ++i) {
        const QChar c = text[i];
        if ((c == u'.' || c == u'!' || c == u'?') && text[i + 1] == u' ')
            return i + 1;
    }
    return -1;
}

// C0, DEL and C1.
bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

// How `c` is written inside visiblyQuoted's quotes.
QString visibleForm(QChar c)
{
    switch (c.unicode()) {
    case u'"':
        return QStringLiteral("\\\"");
    case u'\\':
        return QStringLiteral("\\\\");
    case u'\n':
        return QStringLiteral("\\n");
    case u'\r':
        return QStringLiteral("\\r");
    case u'\t':
        return QStringLiteral("\\t");
    default:
        break;
    }
    if (isControl(c.unicode()) || (c.isSpace() && c != u' ') || c.category() == QChar::Other_Format)
        return QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0'));
    return c;
}

}  // namespace

QString visiblyQuoted(const QString& text, qsizetype limit)
{
    QString written;
    // Where a cut leaves room for the "…": before a whole character's form.
    qsizetype cut = -1;
    for (const QChar c : text) {
        const QString form = visibleForm(c);
        // Marks the first form that would push past limit - 1, so an escape is never split. With
        // limit 5 and "abcdefg" this is 4, giving "abcd…".
        if (cut < 0 && written.size() + form.size() > limit - 1)
            cut = written.size();
        written += form;
    }
    if (written.size() > limit) {
        written.truncate(cut);
        // Forms are made per UTF-16 unit, so the cut can follow a lone high surrogate.
        if (!written.isEmpty() && written.back().isHighSurrogate())
            written.chop(1);
        written += QStringLiteral("…");
    }
    return QLatin1Char('"') + written + QLatin1Char('"');
}

QString shortenedText(const QString& text, qsizetype limit)
{
    const QString simple = text.simplified();
    if (simple.size() <= limit)
        return simple;
    if (const qsizetype end = firstSentenceEnd(simple, limit); end > 0)
        return simple.left(end);
    const qsizetype room = std::max<qsizetype>(limit - 1, 1);
    // For limit 10 and "alpha beta gamma", room is 9 and the last space at or before 9 is at 5,
    // giving "alpha…". A space at or before room / 2, or no space at all, cuts at room instead.
    qsizetype cut = simple.lastIndexOf(u' ', room);
    if (cut <= room / 2)
        cut = room;
    // Never split a surrogate pair.
    if (cut > 0 && simple[cut - 1].isHighSurrogate())
        --cut;
    return simple.left(cut) + QStringLiteral("…");
}

QString asSentence(const QString& text)
{
    return text.endsWith(u'.') ? text : text + u'.';
}

bool holdsControlCharacter(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return isControl(c.unicode()); });
}

QString withoutControlCharacters(const QString& text)
{
    if (!holdsControlCharacter(text))
        return text;
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A carriage return before a line feed is dropped, and a lone one becomes a line feed:
        // "a\r\nb\rc" gives "a\nb\nc".
        if (c == u'\r') {
            if (i + 1 == text.size() || text[i + 1] != u'\n')
                kept += u'\n';
        } else if (!isControl(c) || c == u'\n' || c == u'\t') {
            kept += QChar(c);
        }
    }
    return kept;
}

}  // namespace ondral
