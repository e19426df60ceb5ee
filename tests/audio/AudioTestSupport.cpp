/*
 * Builds synthetic 16-bit PCM test audio, optionally wraps it as a WAV file, and inspects audio
 * files by running the ffprobe and ffmpeg command-line tools or by walking the MP4 box layout
 * directly. Each tool helper starts its own process, waits at most 30 seconds, and returns an
 * empty or zero result when the tool is absent, times out or exits non-zero. A missing tool and an
 * unreadable file therefore look the same, so tests that need ffprobe check haveFfprobe first. The
 * functions share no state.
 */
#include "AudioTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace ondral::test {

QByteArray pcm(const std::vector<std::int16_t>& samples)
{
    // Two bytes per sample. Leaving the buffer uninitialized is harmless because the loop writes
    // every byte. qToLittleEndian puts the low byte first on any host, so 0x0102 becomes the bytes
    // 02 01.
    QByteArray bytes(static_cast<qsizetype>(samples.size() * 2), Qt::Uninitialized);
    for (std::size_t i = 0; i < samples.size(); ++i)
        qToLittleEndian(samples[i], bytes.data() + 2 * i);
    return bytes;
}

QByteArray richSignal(int sampleRate, double seconds)
{
    // The fixed seed 7 makes the noise, and so the whole signal, identical on every run.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-0.05, 0.05);
    // The count is rounded rather than truncated, so 16000 Hz for 1.5 s gives exactly 24000
    // samples.
    const auto count = static_cast<std::size_t>(std::llround(seconds * sampleRate));
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        // The peak is at most 0.3 + 0.2 + 0.05 = 0.55 of full scale, so the scaled value stays
        // well inside the int16 range and never wraps.
        const double value = 0.3 * std::sin(2 * std::numbers::pi * 220 * t) + 0.2 * std::sin(2 * std::numbers::pi * 1375 * t)
                             + noise(random);
        samples[i] = static_cast<std::int16_t>(std::lround(value * 32767));
    }
    return pcm(samples);
}

void writeWav(const QString& path, const QByteArray& data, int sampleRate, int channels)
{
    QByteArray header;
    // These helpers append the value's bytes in host memory order.
    auto put32 = [&](quint32 v) { header.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](quint16 v) { header.append(reinterpret_cast<const char*>(&v), 2); };
    header.append("RIFF");
    // The RIFF size counts everything after this field: "WAVE" (4) plus the fmt chunk (8 + 16)
    // plus the data chunk header (8) makes 36, plus the sample bytes.
    put32(static_cast<quint32>(36 + data.size()));
    header.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(static_cast<quint16>(channels));
    put32(static_cast<quint32>(sampleRate));
    // The byte rate is rate × channels × 2 bytes, so 16000 Hz mono gives 32000. The block align
    // that follows is the bytes per frame.
    put32(static_cast<quint32>(sampleRate * channels * 2));
    put16(static_cast<quint16>(channels * 2));
    put16(16);
    header.append("data");
    put32(static_cast<quint32>(data.size()));
    QFile file(path);
    // If the file cannot be opened, nothing is written and no error is reported.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(header);
        file.write(data);
    }
}

bool haveFfprobe()
{
    return !QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty();
}

std::optional<ProbedAudio> probeAudio(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                   QStringLiteral("-show_format"), QStringLiteral("-of"), QStringLiteral("json"), path});
    // A missing executable makes waitForFinished return false, so it takes the same path as a
    // timeout or a non-zero exit.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return std::nullopt;
    const QJsonObject root = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    const QJsonArray streams = root.value(QStringLiteral("streams")).toArray();
    // Only the first stream is read; a file with no streams gives nothing.
    if (streams.isEmpty())
        return std::nullopt;
    const QJsonObject stream = streams.first().toObject();
    const QJsonObject format = root.value(QStringLiteral("format")).toObject();
    const QJsonObject tags = format.value(QStringLiteral("tags")).toObject();
    ProbedAudio probed;
    probed.codec = stream.value(QStringLiteral("codec_name")).toString();
    // ffprobe's JSON gives sample_rate and bit_rate as strings, hence toString before converting;
    // channels is a number. A missing key becomes 0.
    probed.sampleRate = stream.value(QStringLiteral("sample_rate")).toString().toInt();
    probed.channels = stream.value(QStringLiteral("channels")).toInt();
    probed.bitRate = stream.value(QStringLiteral("bit_rate")).toString().toLongLong();
    // The duration comes from the format section, so it is the container's length, not the
    // stream's.
    probed.duration = format.value(QStringLiteral("duration")).toString().toDouble();
    probed.title = tags.value(QStringLiteral("title")).toString();
    probed.encoder = tags.value(QStringLiteral("encoder")).toString();
    return probed;
}

qint64 largestPacketSize(const QString& path)
{
    QProcess process;
    // csv=p=0 prints one bare packet size per line, with no section prefix.
    process.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                              QStringLiteral("a"), QStringLiteral("-show_entries"),
                                              QStringLiteral("packet=size"), QStringLiteral("-of"),
                                              QStringLiteral("csv=p=0"), path});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return 0;
    qint64 largest = 0;
    // The trailing newline leaves an empty last line, which converts to 0 and so cannot raise the
    // maximum.
    for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
        largest = std::max(largest, line.trimmed().toLongLong());
    return largest;
}

std::vector<std::int16_t> decodeWithFfmpeg(const QString& path)
{
    QProcess process;
    // ffmpeg resamples to 16 kHz mono signed little-endian samples and writes them to standard
    // output ("-").
    process.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                             QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-ac"),
                                             QStringLiteral("1"), QStringLiteral("-ar"), QStringLiteral("16000"),
                                             QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    const QByteArray bytes = process.readAllStandardOutput();
    // Integer division drops an odd trailing byte.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size() / 2));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = qFromLittleEndian<std::int16_t>(bytes.constData() + 2 * i);
    return samples;
}

double rms(const std::vector<std::int16_t>& samples)
{
    // An empty input returns 0 instead of dividing by zero.
    if (samples.empty())
        return 0.0;
    double sum = 0.0;
    // Squares are summed in double, so full-scale input cannot overflow. For {3, -4} the result is
    // sqrt(25 / 2) ≈ 3.54.
    for (std::int16_t s : samples)
        sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

QStringList topLevelBoxes(const QString& path)
{
    QFile file(path);
    QStringList boxes;
    if (!file.open(QIODevice::ReadOnly))
        return boxes;
    qint64 offset = 0;
    // Each box starts with an 8-byte header: a 32-bit big-endian size, then a four-character type.
    while (offset + 8 <= file.size()) {
        file.seek(offset);
        const QByteArray header = file.read(8);
        quint64 size = qFromBigEndian<quint32>(header.constData());
        // A size of 1 means the real size is a 64-bit value right after the header.
        if (size == 1)
            size = qFromBigEndian<quint64>(file.read(8).constData());
        // The name is recorded before the size check, so a malformed final box still appears in
        // the list.
        boxes << QString::fromLatin1(header.mid(4, 4));
        // Sizes below 8, including 0, would not move the offset past the header, so the walk stops
        // there instead of looping.
        if (size < 8)
            break;
        // The size includes the header, so adding it lands on the next sibling box.
        offset += static_cast<qint64>(size);
    }
    return boxes;
}

}  // namespace ondral::test
