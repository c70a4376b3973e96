/*
 * Turns device statuses into error texts, opens a gauge the way the measurement window does, and
 * builds the device for the configured gauge type. ConnectGauge works on a device that
 * MakeGaugeDevice returns, and it writes the serial number and the port it found back into the
 * settings.
 */
#include "gauge/device.h"

#include "core/app_error.h"
#include "core/language_db.h"
#include "gauge/device_types.h"
#include "gauge/heid_api.h"

#include <QSerialPortInfo>
#include <QThread>

namespace sarvo::gauge {

// Only the gauges' own status numbers are named here. Any other number gets the standard error
// text.
QString DeviceErrorText(int16_t status)
{
    switch (status) {
    case kGaugeNotAnswering:
        return QStringLiteral("The gauge does not answer");
    case kGaugeTimeout:
        return QStringLiteral("The gauge sent no reading in time");
    case kIk110Late:
        return QStringLiteral("The series was fetched too late");
    case kGaugeNotConnected:
        return QStringLiteral("The gauge is not connected");
    case kHeidMarkNotCrossed:
        return QStringLiteral("The reference mark has not been crossed");
    case kBufferOverflow:
        return QStringLiteral("Serial port buffer overflow");
    case kStreamGap:
        return QStringLiteral("Readings are missing from the gauge's stream");
    case kGaugeOutOfRange:
        return QStringLiteral("The gauge is out of range");
    case kUnreadableStream:
        return QStringLiteral("The gauge sent an unreadable reading");
    case kCounterCardOverflow:
        return QStringLiteral("Counter card buffer overflow");
    case kReadingBufferFull:
        return QStringLiteral("The program's buffer of readings is full");
    default:
        return StandardErrorText(status);
    }
}

QString TranslatedDeviceErrorText(int16_t status)
{
    const QString fromTable = GetErrorText(status);
    // Without a row the table gives the standard message, which knows none of the gauges' own
    // numbers.
    if (fromTable != StandardErrorText(status))
        return fromTable;
    return Translate(DeviceErrorText(status));
}

// An open that fails is returned at once. Otherwise the serial number and the found port are
// stored even when a mark check has closed the device since.
int16_t ConnectGauge(GaugeDevice& device, Settings& settings, int markLimitMs)
{
    if (const int16_t status = device.open())
        return status;
    int16_t markStatus = 0;
    if (device.needsReferenceMark()) {
        QDeadlineTimer limit(markLimitMs);
        // Polling stops when the check gives 0, when the device is no longer connected, or when
        // the limit expires. If it times out while the device is still connected, the result is 0.
        while (device.connected() && (markStatus = device.checkReferenceMark()) != 0 && !limit.hasExpired())
            QThread::msleep(100);
        // Reference mode is left on every path out of the polling loop, whether the mark was
        // crossed or not.
        device.leaveReferenceMode();
    }
    if (const std::optional<QString> serial = device.serialNumber(); serial && !serial->isEmpty())
        settings.SerialNumber = *serial;
    if (!device.portFound().isEmpty())
        settings.CommPort = device.portFound();
    // A check that closed the device tells why.
    if (!device.connected())
        return markStatus != 0 ? markStatus : AppError::kDeviceIoError;
    return 0;
}

std::unique_ptr<GaugeDevice> MakeGaugeDevice(const Settings& settings, QStringList portCandidates)
{
    const QString configured = SerialDevicePath(settings.CommPort);
    switch (static_cast<GaugeType>(settings.BallBarType)) {
    case GaugeType::Ik110:
    case GaugeType::Ik121:
        return MakeHeidDevice(static_cast<GaugeType>(settings.BallBarType), settings);
    case GaugeType::OwnGauge: {
        // The configured port is always tried first. Candidates are added only with AutoDetect,
        // and without duplicates. For example, configured ttyUSB0 with candidates ttyUSB0 and
        // ttyUSB1 gives ttyUSB0, ttyUSB1.
        QStringList ports{configured};
        if (settings.AutoDetect) {
            if (portCandidates.isEmpty())
                for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
                    portCandidates << info.systemLocation();
            for (const QString& port : portCandidates)
                if (!ports.contains(port))
                    ports << port;
        }
        return MakeOwnGaugeDevice(ports, settings.AutoDetect);
    }
    case GaugeType::Qc10:
    // A gauge type this switch does not name is opened as a QC10 on the configured port.
    default:
        return MakeQc10Device(configured);
    }
}

} // namespace sarvo::gauge
