/*
 * Drives a QC10 gauge through the serial link_ inherited from SerialGaugeDevice. open stops any
 * running stream, drains the line, and counts the gauge connected only when its version reply is
 * not empty. readOne runs a short stream through qc10::FirstJudgedReading. A series starts a
 * stream whose bytes fetchSeries feeds to decoder_, until stopSeries stops it and drains the line.
 */
#include "gauge/device_types.h"

#include "gauge/qc10_codec.h"
#include "gauge/serial_device.h"

namespace sarvo::gauge {

namespace {

constexpr int kReplyQuietMs = 50;
constexpr int kExchangeLimitMs = 1000;

class Qc10Device final : public SerialGaugeDevice {
public:
    explicit Qc10Device(QString path) : path_(std::move(path)) {}

    int16_t open() override
    {
        // Closing first means a repeated open starts from a closed link.
        close();
        if (const int16_t status = link_.open(path_, qc10::kBaudRate, qc10::kInputBufferSize))
            return status;
        // Connected only once the gauge answers its version request.
        link_.write(qc10::Command(qc10::kCmdStop));
        // Stopping and draining first clears any stream the gauge is still sending, which would
        // otherwise run into the version reply.
        link_.drain(kReplyQuietMs, kExchangeLimitMs);
        version_ = askText(qc10::kCmdVersion);
        connected_ = !version_.isEmpty();
        if (!connected_) {
            const int16_t status = failed(kGaugeNotAnswering);
            close();
            return status;
        }
        return 0;
    }

    GaugeReading readOne() override
    {
        if (!connected_)
            return {};
        link_.flush();
        link_.write(qc10::Command(qc10::kCmdStream));
        QByteArray bytes;
        qc10::OneReading reading;
        QDeadlineTimer limit(kExchangeLimitMs);
        // Each pass decodes all the bytes gathered so far from the start. It ends once a reading
        // is judged, the stream proves unreadable, or the second runs out; the wait is clamped to
        // at least 0.
        while (!reading.value && !reading.unreadable &&
               link_.waitForMoreThan(0, static_cast<int>(std::max<qint64>(0, limit.remainingTime())))) {
            bytes += link_.readAll();
            reading = qc10::FirstJudgedReading(bytes);
        }
        // The rest of this stream is this reading's: the next one starts with its own values.
        stopAndTakeTail(qc10::Command(qc10::kCmdStop), bytes);
        if (reading.unreadable)
            return failedReading(kUnreadableStream);
        if (!reading.value)
            return failedReading(kGaugeTimeout);
        // A reading in 0.1 µm divided by 10000 is in millimetres, so 9995 reads 0.9995.
        return {0, static_cast<float>(*reading.value / 10000.0), reading.atRangeEnd, {}};
    }

    QString name() override
    {
        return version_.isEmpty() ? QStringLiteral("Renishaw") : "Renishaw " + version_;
    }

    std::optional<QString> serialNumber() override
    {
        if (!connected_)
            return std::nullopt;
        link_.flush();
        link_.write(qc10::Command(qc10::kCmdSerial));
        const QByteArray reply =
            link_.readReply([](const QByteArray& r) { return r.contains('\0'); }, kReplyQuietMs, kExchangeLimitMs);
        // A hang-up during the question closes the device at once, not at the first reading.
        if (closeIfLost())
            return std::nullopt;
        return qc10::SerialNumber(reply);
    }

    bool batteryLow() override
    {
        bool dsr = false;
        bool cts = false;
        // Without a connection, readable is false, so no battery warning is raised.
        const bool readable = connected_ && link_.readLines(dsr, cts);
        return qc10::BatteryLow(readable, dsr, cts);
    }

    int16_t startSeries(int expectedPoints, double samplingRateHz) override
    {
        if (!connected_)
            return kGaugeNotConnected;
        link_.flush();
        decoder_.reset(qc10::SamplesPerPoint(samplingRateHz));
        if (!link_.write(qc10::Command(qc10::kCmdStream)))
            return failed(AppError::kDeviceIoError);
        // The gauge sends 250 readings a second at two bytes each, which is 500 bytes a second.
        seriesAskedFor(1000.0 / qc10::kMsPerSample * qc10::kSampleBytes);
        return 0;
    }

    int16_t fetchSeries(std::span<float> out, int& count, QDeadlineTimer until) override
    {
        return fetch(decoder_, out, count, until);
    }

    int16_t stopSeries() override
    {
        if (!connected_)
            return 0;
        link_.write(qc10::Command(qc10::kCmdStop));
        link_.drain(kReplyQuietMs, kExchangeLimitMs);
        return failed(0);
    }

private:
    QString askText(char command)
    {
        link_.write(qc10::Command(command));
        // The reply is cut at its first NUL, CR or LF and trimmed. A reply with nothing in it
        // gives an empty string, which open takes as no answer.
        return qc10::VersionText(link_.readReply(qc10::ReplyComplete, kReplyQuietMs, kExchangeLimitMs));
    }

    QString path_;
    QString version_;
    qc10::SeriesDecoder decoder_;
};

} // namespace

std::unique_ptr<GaugeDevice> MakeQc10Device(const QString& path)
{
    return std::make_unique<Qc10Device>(path);
}

} // namespace sarvo::gauge
