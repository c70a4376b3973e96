/*
 * Runs one capture on the gauge: each device call is posted through device_ and its reply comes
 * back to a member that takes the next step. A dynamic run goes start, then fetchBlock and
 * blockArrived in a loop feeding a DynamicTrace, then confirmEnd when a reading ended it, then
 * endDynamic, which stops the series, and seriesStopped, which evaluates and stores. A static
 * capture loops waitForStaticPoint, pollStatic and staticReading until a latch averages the point
 * in latchStaticPoint, then ends in endStatic. Both paths share stopRequested_ and stopResult_:
 * once a stop is requested, the session finishes with stopResult_ and stores nothing. finish
 * concludes at most once.
 */
#include "gauge/capture_session.h"

#include "core/language_db.h"

#include <QThread>

#include <algorithm>

namespace sarvo::gauge {

namespace {

// The form passed to TranslateIn for the capturing status text.
const QString kForm = QStringLiteral("frmWait");

// The stretch of stream after a run's end that confirms it, and the points it may bring.
constexpr int kEndCheckMs = 300;
// The end-check reply is sized to this many readings; the fetch brings at most that many within
// kEndCheckMs.
constexpr std::size_t kEndCheckPoints = 2048;

// A fetch's status and readings, trimmed to the count the fetch reported and clamped to the buffer
// it was given.
struct BlockReply {
    int16_t status = kGaugeNotConnected;
    std::vector<float> values;
};

// Replies built with only a status and a value keep plausible true and outOfRange false; the
// failing status is what the callbacks test first.
struct ReadingReply {
    int16_t status = kGaugeNotConnected;
    float mm = 0;
    bool plausible = true;
    bool outOfRange = false;
};

// Kept untranslated here because failDevice translates the caption it stores.
QString StartingCaption()
{
    return QStringLiteral("Starting several measurements");
}
QString CapturingCaption()
{
    return QStringLiteral("Capturing several measurements");
}
QString ReadingCaption()
{
    return QStringLiteral("Reading one value");
}

} // namespace

// Registering CaptureResult lets it travel in queued signals. The poll timer is single-shot, and
// each poll is restarted only after a reading has arrived, so no two reads are pending at once.
CaptureSession::CaptureSession(DeviceThread& device, Case& openCase, Settings& settings, const UnitState& units,
                               int endPauseMs, QObject* parent)
    : QObject(parent), device_(device), case_(openCase), settings_(settings), units_(units), endPauseMs_(endPauseMs)
{
    qRegisterMetaType<CaptureResult>();
    pollTimer_.setSingleShot(true);
    connect(&pollTimer_, &QTimer::timeout, this, &CaptureSession::pollStatic);
}

// A session destroyed mid-run still stops the series; the reply goes to no receiver, so nothing
// calls back into the destroyed object.
CaptureSession::~CaptureSession()
{
    if (seriesRunning_)
        device_.post<int16_t>([](GaugeDevice& device) { return device.stopSeries(); }, nullptr, [](int16_t) {});
}

// Once a dynamic run has begun, its points come from the trace; otherwise the static positions
// captured so far are returned.
std::span<const float> CaptureSession::points() const
{
    if (trace_)
        return trace_->points();
    return staticPoints_;
}

// endTimed_ is set by confirmEnd, so a stop pressed while the end is being confirmed cannot
// discard a run that is already complete.
void CaptureSession::requestStop()
{
    // A run that has ended on its reading is judged and stored whatever is pressed meanwhile.
    if (endTimed_)
        return;
    stopRequested_ = true;
}

// A second press before the latch is taken undoes the first.
void CaptureSession::toggleLatch()
{
    latchPressed_ = !latchPressed_;
}

void CaptureSession::start()
{
    // Only an idle session starts, so a repeated start is ignored.
    if (state_ != State::Idle)
        return;
    latchPressed_ = false; // a stop asked for before the start still holds
    plan_ = MakeCapturePlan(case_, settings_);
    // A capture the case has no room for is refused before the gauge is touched.
    if (!HasRoomForCapture(plan_, case_.Data)) {
        CaptureResult refused;
        refused.end = CaptureEnd::Rejected;
        refused.messages << NoRoomMessage();
        finish(refused);
        return;
    }
    state_ = State::Starting;
    if (!plan_.dynamic) {
        // latchStaticPoint divides the sum by this count, so it must be at least one.
        if (settings_.StaticMeasurements < 1)
            settings_.StaticMeasurements = 1;
        // max(0, …) keeps a negative count from turning into a huge size_t.
        staticPoints_.reserve(static_cast<std::size_t>(std::max(0, plan_.pointsPerRun)));
        state_ = State::Capturing;
        waitForStaticPoint();
        return;
    }
    trace_.emplace(plan_);
    if (!plan_.liveDrawing)
        Q_EMIT statusChanged(TranslateIn(kForm, QStringLiteral("Capturing data...")));
    const int perBlock = plan_.pointsPerBlock;
    const double rate = plan_.samplingRateHz;
    seriesRunning_ = true; // from here on every way out stops the series, a failed start too
    device_.post<int16_t>(
        [perBlock, rate, plan = plan_](GaugeDevice& device) {
            // The plan is captured by value, so the judge installed for the series uses
            // ReadingPlausible with the values of this run.
            device.judgeSeriesReadings([plan](double mm) { return ReadingPlausible(plan, mm); });
            return device.startSeries(perBlock, rate);
        },
        this,
        [this](int16_t status) {
            // For a failed start, failDevice records the result and endDynamic forces the stop;
            // the series is still stopped because seriesRunning_ is already true.
            if (status != 0) {
                failDevice(status, StartingCaption());
                endDynamic(status);
                return;
            }
            state_ = State::Capturing;
            // The first block is due blockTimeMs after the start; blockArrived then adds
            // blockTimeMs per block, so deadlines do not drift with handling delays (200 ms gives
            // 200, 400, 600…).
            blockDeadline_ = QDeadlineTimer(plan_.blockTimeMs);
            // Without the limit, triggerDeadline_ stays default-constructed, which in Qt never
            // expires.
            if (triggerWaitLimited_)
                triggerDeadline_ = QDeadlineTimer(TriggerWaitLimitMs(plan_));
            sinceReading_.start();
            // A stop pressed while the series was starting ends the run before any block is
            // fetched.
            if (stopRequested_)
                endDynamic(0);
            else
                fetchBlock();
        });
}

void CaptureSession::fetchBlock()
{
    // At least one reading is asked for even with a full buffer; pastLimit then ends the run.
    const auto room = static_cast<std::size_t>(std::max(1, trace_->room()));
    const QDeadlineTimer until = blockDeadline_;
    device_.post<BlockReply>(
        [room, until](GaugeDevice& device) {
            BlockReply reply;
            reply.values.resize(room);
            int count = 0;
            reply.status = device.fetchSeries(reply.values, count, until);
            reply.values.resize(static_cast<std::size_t>(std::clamp<int>(count, 0, static_cast<int>(room))));
            return reply;
        },
        this, [this](const BlockReply& reply) { blockArrived(reply.status, reply.values); });
}

// Handles one fetched block and decides whether to fetch again, confirm a reading's end or stop.
// The watchdog allows kNoDataLimitMs plus one sampling interval; at 2 Hz that adds 500 ms.
void CaptureSession::blockArrived(int16_t status, const std::vector<float>& block)
{
    if (status != 0) {
        failDevice(status, CapturingCaption());
        endDynamic(status);
        return;
    }
    // The watchdog waits longer than one point takes at the slowest rates.
    if (!block.empty())
        sinceReading_.restart();
    else if (sinceReading_.hasExpired(kNoDataLimitMs + RoundToInt(1000.0 / plan_.samplingRateHz))) {
        failDevice(kGaugeTimeout, CapturingCaption());
        endDynamic(kGaugeTimeout);
        return;
    }
    // Advances from the previous deadline, not from now.
    blockDeadline_ += plan_.blockTimeMs;
    const bool wasTriggered = trace_->triggered();
    const int first = static_cast<int>(trace_->points().size());
    // The latch goes to the trace only before the trigger; after it, a pressed latch ends the run
    // below.
    const int added = trace_->addBlock(block, !wasTriggered && latchPressed_);
    // A reading at the range end is checked before an unreadable one, so it is reported as out of
    // range.
    if (trace_->outOfRange()) {
        failDevice(kGaugeOutOfRange, CapturingCaption());
        endDynamic(kGaugeOutOfRange);
        return;
    }
    if (trace_->unreadable()) {
        // A shifted or broken stream: none of this run can be trusted.
        breakOff(CaptureEnd::DeviceFailed, UnreadableMessage());
        endDynamic(0);
        return;
    }
    if (!wasTriggered) {
        if (!trace_->triggered()) {
            // breakOff sets stopRequested_, so an expired trigger wait falls into the endDynamic
            // branch just below.
            if (!stopRequested_ && triggerDeadline_.hasExpired())
                breakOff(CaptureEnd::Interrupted, NoTriggerMessage(TriggerWaitLimitMs(plan_)));
            if (stopRequested_)
                endDynamic(0);
            else
                fetchBlock();
            return;
        }
        // The latch is used up by the trigger it caused, so it does not end the run at once; a
        // later press does.
        latchPressed_ = false;
        // A stop during the triggering block ends before the trigger is announced; seriesStopped
        // then finishes with stopResult_.
        if (stopRequested_) {
            endDynamic(0);
            return;
        }
        // Elapsed time, and so the feedrate, counts from when the triggering block was handled.
        sinceTrigger_.start();
        Q_EMIT triggered();
        if (plan_.liveDrawing)
            Q_EMIT statusChanged(TranslateIn(kForm, QStringLiteral("Capturing data...")));
    }
    if (added > 0)
        Q_EMIT pointsAdded(first, added);
    // A reading's end is confirmed only when no stop is pending; a stop, the point limit or a
    // latch ends the run without the check.
    if (trace_->endedByReading() && !stopRequested_)
        confirmEnd();
    else if (trace_->endedByReading() || trace_->pastLimit() || stopRequested_ || latchPressed_)
        endDynamic(0);
    else
        fetchBlock();
}

// elapsedMs_ is taken before the check stretch, so the extra 300 ms never lowers the feedrate.
void CaptureSession::confirmEnd()
{
    // A record shifted by a stray byte or a pair garbled into another also reads as the end of the
    // run, and the stream shows it only in what follows: one more stretch of the stream is judged
    // (a bar back on the circle after it, a step no machine makes), and the run's end is the time
    // it was seen.
    elapsedMs_ = sinceTrigger_.elapsed();
    endTimed_ = true;
    Q_EMIT runEnded();
    const QDeadlineTimer until(kEndCheckMs);
    device_.post<BlockReply>(
        [until](GaugeDevice& device) {
            BlockReply reply;
            reply.values.resize(kEndCheckPoints);
            int count = 0;
            reply.status = device.fetchSeries(reply.values, count, until);
            reply.values.resize(static_cast<std::size_t>(std::clamp<int>(count, 0, static_cast<int>(kEndCheckPoints))));
            return reply;
        },
        this, [this](const BlockReply& reply) {
            // A broken stream, one that fell short (a stop just before the end) or a bar back on the
            // circle after the end of the range tell of the run's readings; anything else came after
            // them.
            trace_->checkAfterEnd(reply.values);
            // Only these two statuses concern the run itself; any other failure came after its
            // readings. For example, a timeout here gives status 0 and the run is kept.
            const bool ofTheRun =
                reply.status == kUnreadableStream || reply.status == kStreamGap;
            // Without a stream fault, a trace that checkAfterEnd found out of range turns into
            // kGaugeOutOfRange.
            const int16_t status = ofTheRun ? reply.status : trace_->outOfRange() ? kGaugeOutOfRange : int16_t(0);
            if (status != 0)
                failDevice(status, CapturingCaption());
            else if (trace_->endUndone())
                breakOff(CaptureEnd::DeviceFailed, UnreadableMessage());
            // Even with status 0 the series is stopped; an undone end has already set
            // stopRequested_ through breakOff, so nothing is stored.
            endDynamic(status);
        });
}

// A run that never triggered gets elapsed 0. Any device status forces a stop, so seriesStopped
// finishes with stopResult_.
void CaptureSession::endDynamic(int16_t deviceStatus)
{
    state_ = State::Stopping;
    if (!endTimed_)
        elapsedMs_ = sinceTrigger_.isValid() ? sinceTrigger_.elapsed() : 0;
    if (deviceStatus != 0)
        stopRequested_ = true;
    if (!seriesRunning_) {
        seriesStopped();
        return;
    }
    device_.post<int16_t>([](GaugeDevice& device) { return device.stopSeries(); }, this,
                          [this](int16_t) { seriesStopped(); });
}

// Stored only with no stop pending. EvaluateRun judges the point count against elapsedMs_; when
// storing fails, the no-room message is shown only if Trapped reported no failure.
void CaptureSession::seriesStopped()
{
    seriesRunning_ = false;
    if (stopRequested_) {
        finish(stopResult_);
        return;
    }
    const std::span<const float> captured = trace_->points();
    const int p = static_cast<int>(captured.size());
    RunEvaluation evaluation = EvaluateRun(plan_, case_.Data, p, elapsedMs_, units_);
    CaptureResult result;
    result.messages = evaluation.messages;
    if (evaluation.verdict != RunVerdict::Accepted) {
        result.end = CaptureEnd::Rejected;
        finish(result);
        return;
    }
    bool stored = false;
    result.failure = Trapped(QStringLiteral("Capturing data"), [&] {
        stored = StoreDynamicRun(case_, captured, evaluation.feedrate, settings_);
    });
    if (!stored && result.failure.ok())
        result.messages = QStringList{NoRoomMessage()};
    result.end = stored ? CaptureEnd::Stored : CaptureEnd::Rejected;
    result.runsAdded = stored ? 1 : 0;
    Q_EMIT statusChanged(QString());
    finish(result);
}

// Clearing the latch here drops presses made while the previous point was measured. The status
// counts from one: index 0 shows "1. point".
void CaptureSession::waitForStaticPoint()
{
    const int point = static_cast<int>(staticPoints_.size());
    latchPressed_ = false;
    readingShown_ = false;
    Q_EMIT statusChanged(Translate(QStringLiteral("Waiting for")) + u' ' + QString::number(point + 1) +
                       QStringLiteral(". ") + Translate(QStringLiteral("point")) + QStringLiteral("..."));
    Q_EMIT staticPointWaiting(point);
    pollTimer_.start(plan_.samplingIntervalMs);
}

// Plausibility is not judged for the live readings; it is judged only when the point is latched.
void CaptureSession::pollStatic()
{
    device_.post<ReadingReply>(
        [](GaugeDevice& device) {
            const GaugeReading reading = device.readOne();
            return ReadingReply{reading.status, reading.mm, true, reading.outOfRange};
        },
        this, [this](const ReadingReply& reply) { staticReading(reply.status, reply.mm, reply.outOfRange); });
}

// A latch is taken only after a fresh reading, so the shown value becomes the first of the
// average. A stop also latches once, but endStatic then finishes with stopResult_, storing
// nothing.
void CaptureSession::staticReading(int16_t status, float mm, bool outOfRange)
{
    if (status != 0) {
        failDevice(status, ReadingCaption());
        endStatic(status);
        return;
    }
    lastReading_ = mm;
    lastOutOfRange_ = outOfRange;
    readingShown_ = true;
    Q_EMIT liveReading(mm);
    if (latchPressed_ || stopRequested_)
        latchStaticPoint();
    else
        pollTimer_.start(plan_.samplingIntervalMs);
}

void CaptureSession::latchStaticPoint()
{
    // Presses meanwhile are cleared by the next point's start: the point shows it is measured.
    const int point = static_cast<int>(staticPoints_.size());
    Q_EMIT statusChanged(Translate(QStringLiteral("Measuring")) + u' ' + QString::number(point + 1) +
                         QStringLiteral(". ") + Translate(QStringLiteral("point")) + QStringLiteral("..."));
    // The reading shown last, then the further ones 10 ms apart.
    const float first = lastReading_;
    const bool firstOutOfRange = lastOutOfRange_;
    // With a count of 3, the shown reading and two more read 10 ms apart give a mean of three.
    const int count = std::max<int>(1, settings_.StaticMeasurements);
    const CapturePlan plan = plan_;
    device_.post<ReadingReply>(
        [first, firstOutOfRange, count, plan](GaugeDevice& device) {
            double sum = first;
            // Every reading of the point must be plausible; the mean alone could hide one stray
            // value.
            bool plausible = ReadingPlausible(plan, first);
            // The end of the range is where the gauge stopped measuring: never a point.
            if (firstOutOfRange)
                return ReadingReply{kGaugeOutOfRange, 0};
            for (int i = 1; i < count; ++i) {
                QThread::msleep(10);
                const GaugeReading reading = device.readOne();
                if (!reading.ok())
                    return ReadingReply{reading.status, 0};
                if (reading.outOfRange)
                    return ReadingReply{kGaugeOutOfRange, 0};
                plausible = plausible && ReadingPlausible(plan, reading.mm);
                sum += reading.mm;
            }
            return ReadingReply{0, static_cast<float>(sum / count), plausible};
        },
        this, [this](const ReadingReply& reply) { staticPointAveraged(reply.status, reply.mm, reply.plausible); });
}

void CaptureSession::staticPointAveraged(int16_t status, float mm, bool plausible)
{
    if (status != 0) {
        // A point the gauge could not measure ends the run: it must not enter as a wrong value.
        failDevice(status, ReadingCaption());
        endStatic(status);
        return;
    }
    // An implausible point sets stopRequested_ through breakOff, so endStatic(0) finishes without
    // storing.
    if (!plausible) {
        breakOff(CaptureEnd::DeviceFailed, UnreadableMessage());
        endStatic(0);
        return;
    }
    const int point = static_cast<int>(staticPoints_.size());
    staticPoints_.push_back(mm);
    Q_EMIT pointsAdded(point, 1);
    // The capture ends after pointsPerRun positions, or at once when a stop was asked for.
    if (stopRequested_ || static_cast<int>(staticPoints_.size()) >= plan_.pointsPerRun)
        endStatic(0);
    else
        waitForStaticPoint();
}

void CaptureSession::endStatic(int16_t deviceStatus)
{
    state_ = State::Stopping;
    // Stopping the timer keeps a pending poll from reading again after the capture has ended.
    pollTimer_.stop();
    if (deviceStatus != 0 || stopRequested_) {
        finish(stopResult_);
        return;
    }
    CaptureResult result;
    bool stored = false;
    result.failure = Trapped(QStringLiteral("Capturing data"),
                             [&] { stored = StoreStaticRuns(case_, plan_, staticPoints_, settings_); });
    if (!stored && result.failure.ok())
        result.messages << NoRoomMessage();
    result.end = stored ? CaptureEnd::Stored : CaptureEnd::Rejected;
    // A static capture adds two runs, matching the room HasRoomForCapture checked.
    result.runsAdded = stored ? 2 : 0;
    Q_EMIT statusChanged(QString());
    finish(result);
}

// Records the device failure in stopResult_ without setting stopRequested_; every caller passes
// the status to endDynamic or endStatic, which force the stop.
void CaptureSession::failDevice(int16_t status, const QString& caption)
{
    // A broken stream is told as an unreadable reading, whichever check found it.
    if (status == kUnreadableStream) {
        breakOff(CaptureEnd::DeviceFailed, UnreadableMessage());
        return;
    }
    stopResult_.end = CaptureEnd::DeviceFailed;
    stopResult_.deviceStatus = status;
    stopResult_.deviceCaption = Translate(caption);
}

// Replaces any earlier stop result completely, so the last breakOff decides the message, and marks
// the run to end unstored.
void CaptureSession::breakOff(CaptureEnd end, const QString& message)
{
    stopResult_ = CaptureResult{};
    stopResult_.end = end;
    stopResult_.messages << message;
    stopRequested_ = true;
}

void CaptureSession::finish(CaptureResult result)
{
    if (state_ == State::Done)
        return; // finished once only
    state_ = State::Done;
    // The boxes first, then the pause.
    Q_EMIT concluded(result);
    if (result.end == CaptureEnd::Interrupted || result.end == CaptureEnd::DeviceFailed)
        Q_EMIT statusChanged(Translate(QStringLiteral("Interrupted measurement")));
    // The result is copied into the timer's lambda, so finished carries it endPauseMs_ after
    // concluded.
    QTimer::singleShot(endPauseMs_, this, [this, result] { Q_EMIT finished(result); });
}

} // namespace sarvo::gauge
