#pragma once

#include <QString>

namespace ondral {

// How many characters of a text from outside (a server's reply, a value of
// the installation) a message shows.
inline constexpr qsizetype kShownTextLimit = 160;

// `text` fit to show inside a one-line message: runs of white space become
// one space; a longer text than `limit` is cut after its first sentence when
// that fits, else at a word, and then ends with "…".
QString shortenedText(const QString& text, qsizetype limit = kShownTextLimit);

// `text` in double quotes with what cannot be seen in it written out as a
// JSON file writes it ("\t", "\n", "\u00a0", ...): control characters, white
// space but the plain space, and invisible format characters (a zero-width
// space, a byte-order mark). A value read from a file thus shows what is
// wrong with it. Longer than `limit`, it is cut and ends with "…".
QString visiblyQuoted(const QString& text, qsizetype limit = kShownTextLimit);

// `text` ending with a full stop, so another sentence can follow it.
QString asSentence(const QString& text);

// Whether `text` holds a C0 or C1 control character (or DEL), a line break
// included: in a header field it would end the field early and add fields
// of its own.
bool holdsControlCharacter(const QString& text);

// `text` without C0 and C1 control characters (nor DEL), so that what is
// pasted or shown is text to a terminal or an editor and never commands:
// line feeds and tabs stay, a carriage return before a line feed goes, and
// a lone one becomes a line feed.
QString withoutControlCharacters(const QString& text);

}  // namespace ondral
