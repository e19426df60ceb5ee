#pragma once

#include <QString>

namespace ondral::soundServer {

// No sound server answers, and what to do, in the same words wherever the
// user meets it: the onboarding's microphone step, a dictation that cannot
// start or whose server went away, the Audio settings. No device choice
// helps then.
inline const QString kNotAnswering = QStringLiteral("No sound server answers");
inline const QString kStartIt = QStringLiteral("Start the sound server, PipeWire or PulseAudio");
inline const QString kStartItInATerminal =
    QStringLiteral("In a terminal: systemctl --user start pipewire-pulse, or pulseaudio --start");

// The problem and what to do, in one line.
inline QString notAnsweringAdvice()
{
    return kNotAnswering + QStringLiteral(". ") + kStartIt;
}

// What to do, both ways, in sentences.
inline QString startItAdvice()
{
    return kStartIt + QStringLiteral(". ") + kStartItInATerminal + QLatin1Char('.');
}

}  // namespace ondral::soundServer
