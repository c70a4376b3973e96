/*
 * Plans, follows, judges and stores a captured ball-bar run, and lays out the live target it is
 * drawn on. MakeCapturePlan derives point counts, angles, block sizes and limits from the open
 * case and the settings. A DynamicTrace then takes the gauge's reading blocks through addBlock
 * until the run ends, and checkAfterEnd judges the readings that follow. EvaluateRun checks the
 * point count and feedrate. StoreDynamicRun or StoreStaticRuns commits the readings to a copy of
 * the case, which replaces the open case only when complete. MakeTargetGeometry, TracePoint and
 * TraceAngle place each reading on screen.
 */
#include "gauge/capture.h"

#include "core/language_db.h"
#include "core/number_format.h"
#include "core/pi.h"
#include "core/utilities.h"
#include "gauge/device.h"
#include "gauge/qc10_codec.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sarvo::gauge {

int RoundToInt(double value)
{
    // 2.5 gives 2, 3.5 gives 4, and 1e12 gives the largest int.
    if (std::isnan(value))
        return 0;
    // The default rounding mode rounds halves to even; the clamp keeps the conversion defined.
    return static_cast<int>(std::clamp(std::nearbyint(value), double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}

CapturePlan MakeCapturePlan(const Case& openCase, const Settings& settings)
{
    const CaseData& data = openCase.Data;
    CapturePlan plan;
    plan.dynamic = data.Dynamic;
    // The plan is for the run after the last stored one. A slot at or beyond kRunSlots has no
    // stored direction and is taken as +1.
    plan.run = data.RunCount + 1;
    const int16_t direction = plan.run < kRunSlots ? data.RunDirection[static_cast<std::size_t>(plan.run)] : 1;
    plan.direction = direction < 0 ? -1 : 1;
    // The run's own step: the case's step is that of the runs it holds.
    const double runStep = !plan.dynamic ? double(kStaticStepDeg)
                           : data.PointsPerRun > 0 ? double(data.SweepAngle) / data.PointsPerRun
                                                   : data.AngleStep;
    plan.signedStep = static_cast<float>(plan.direction * runStep);
    plan.pointsPerRun = data.PointsPerRun;
    // Overshoot 45, sweep 360 and 720 points give 90 overshoot points at each end, so 900 points
    // are expected and the limit is 1350.
    plan.overshootPoints =
        data.SweepAngle != 0 ? RoundToInt(data.OvershootAngle / data.SweepAngle * data.PointsPerRun) : 0;
    plan.expectedPoints = 2 * plan.overshootPoints + plan.pointsPerRun;
    plan.pointLimit = RoundToInt(1.5 * plan.expectedPoints);
    plan.programmedFeedrate = static_cast<float>(StrToDbl(openCase.Header[HdrFeedrate]));
    // The run starts one overshoot before its first end in the direction of travel: start minus
    // overshoot going positive, stop plus overshoot going negative.
    plan.startAngle = plan.direction > 0 ? RoundToInt(data.StartAngle - data.OvershootAngle)
                                         : RoundToInt(data.StopAngle + data.OvershootAngle);
    plan.samplingIntervalMs = std::max(1, data.SamplingInterval);
    if (plan.dynamic) {
        // Below 128 ms a block spans about 256 ms, so 4 ms gives 64 points per block; slower
        // sampling uses 2 per block. Qc10 blocks count as 256 ms whatever their size.
        plan.pointsPerBlock = data.SamplingInterval < 128 ? RoundToInt(256.0 / plan.samplingIntervalMs) : 2;
        plan.blockTimeMs = settings.BallBarType == static_cast<int16_t>(GaugeType::Qc10)
                               ? 256
                               : plan.pointsPerBlock * plan.samplingIntervalMs;
    } else {
        plan.pointsPerBlock = 4;
    }
    // With 64-point blocks and a limit of 1350 the buffer holds 256 + 1350 + 1 = 1607 points.
    plan.bufferSize = 4 * plan.pointsPerBlock + plan.pointLimit + 1;
    // The rate the run set-up chose, kept more exactly than the whole interval.
    plan.samplingRateHz = data.SetupSamplingRate > 0 ? data.SetupSamplingRate : 1000.0 / plan.samplingIntervalMs;
    // An Ik110 whose sampling interval is below 4 * MaxGraphUpdate + 2 ms gets no live drawing.
    plan.liveDrawing = !(settings.BallBarType == static_cast<int16_t>(GaugeType::Ik110) &&
                         data.SamplingInterval < 4 * settings.MaxGraphUpdate + 2);
    // Radius 160 and bar 150 expect 10 plus the zero offset. With radius 100 and bar 150, 135
    // exceeds 100, so only the zero offset is expected.
    plan.expectedReading = 0.9 * data.BallBarLength <= data.TestRadius
                               ? data.TestRadius - data.BallBarLength + data.ZeroOffset
                               : data.ZeroOffset;
    plan.nominalReading = data.ZeroOffset;
    plan.readsRangeEnds = settings.BallBarType == static_cast<int16_t>(GaugeType::Qc10);
    return plan;
}

bool ReadingPlausible(const CapturePlan& plan, double mm)
{
    // NaN and infinities never pass. Other readings pass when within kPlausibleSpanMm of either
    // the expected reading or the zero offset.
    return std::isfinite(mm) &&
           (std::fabs(mm - plan.expectedReading) <= kPlausibleSpanMm ||
            std::fabs(mm - plan.nominalReading) <= kPlausibleSpanMm);
}

QString UnreadableMessage()
{
    return Translate(QStringLiteral("The gauge sent an unreadable reading."));
}

int TriggerWaitLimitMs(const CapturePlan& plan)
{
    // For example, 900 expected and 90 overshoot points at 250 Hz (4 ms) give 2790 * 4 = 11160 ms.
    // The limit is capped at one day and raised to at least kTriggerWaitFloorMs.
    const double msPerPoint = plan.samplingRateHz > 0 ? 1000.0 / plan.samplingRateHz : plan.samplingIntervalMs;
    const double limit = (3.0 * plan.expectedPoints + plan.overshootPoints) * msPerPoint;
    return std::max(kTriggerWaitFloorMs, RoundToInt(std::min(limit, 24.0 * 3600 * 1000)));
}

QString NoTriggerMessage(int limitMs)
{
    // Seconds are rounded up, so 11160 ms shows as 12 s.
    return Translate(QStringLiteral("The run did not start in time.")) + QStringLiteral(" (") +
           QString::number((limitMs + 999) / 1000) + QStringLiteral(" s)");
}

bool HasRoomForCapture(const CapturePlan& plan, const CaseData& data)
{
    // A dynamic capture adds one run and a static capture two, matching what the store functions
    // add.
    return data.RunCount + (plan.dynamic ? 1 : 2) <= kMaxCapturedRuns;
}

QString NoRoomMessage()
{
    return Translate(QStringLiteral("The case holds the most runs it can. Save it and start a new one."));
}

DynamicTrace::DynamicTrace(const CapturePlan& plan) : plan_(plan)
{
    // addBlock cuts each block to room(), so points_ never grows past this reservation.
    points_.reserve(static_cast<std::size_t>(plan.bufferSize));
}

int DynamicTrace::room() const
{
    return std::max(0, plan_.bufferSize - static_cast<int>(points_.size()));
}

int DynamicTrace::addBlock(std::span<const float> block, bool latchPending)
{
    const std::size_t before = points_.size();
    const std::size_t fits = static_cast<std::size_t>(room());
    // Readings that do not fit are dropped, not held for a later call.
    if (block.size() > fits)
        block = block.first(fits);
    if (!triggered_) {
        // The run begins at the first reading below the level; the rest of the block is judged as
        // every later one, so a block that holds both the run's start and its end (a long block at a
        // slow rate) stores no reading from after the end.
        const auto below = std::find_if(block.begin(), block.end(), [&](float v) {
            if (!ReadingPlausible(plan_, v))
                return false;
            if (!levelSet_) {
                // The level is set once, from the first plausible reading, a quarter of the way
                // toward the expected reading: 0.5 with expected 0.1 gives 0.4. Readings before
                // the trigger are never stored.
                level_ = v - 0.25 * (v - plan_.expectedReading);
                levelSet_ = true;
            }
            return v < level_;
        });
        triggered_ = below != block.end() || latchPending; // latched: none of this block's readings
        // The span now starts at the trigger reading, which becomes the run's first point; with no
        // such reading it is empty.
        block = block.subspan(static_cast<std::size_t>(below - block.begin()));
        latched_ = triggered_ && latchPending;
        if (latched_)
            level_ = kLatchedTriggerLevelMm;
    }
    if (!triggered_)
        return 0;
    for (auto it = block.begin(); it != block.end(); ++it) {
        const float reading = *it;
        if (!ReadingPlausible(plan_, reading)) {
            unreadable_ = true;
            break;
        }
        // Only Qc10 plans check range ends, on the reading scaled by 1e4 and rounded.
        const bool atRangeEnd = plan_.readsRangeEnds && qc10::AtRangeEnd(RoundToInt(reading * 1e4));
        // The level test comes before the range-end test, so a range end above the level ends the
        // run and is only recorded. Readings after it in the block go to afterEnd_ for
        // checkAfterEnd.
        if (reading > level_) {
            endedByReading_ = true; // the end of the range too, where the run has left the circle
            endedAtRangeEnd_ = atRangeEnd;
            afterEnd_.assign(it + 1, block.end());
            break;
        }
        if (atRangeEnd) {
            // A range end at or below the level stops storing as out of range.
            outOfRange_ = true;
            break;
        }
        points_.push_back(reading);
    }
    // Counts only points stored in this call, so the result is 0 before the trigger.
    return static_cast<int>(points_.size() - before);
}

void DynamicTrace::checkAfterEnd(std::span<const float> after)
{
    const auto backBelow = [&](double mark) {
        // A reading is back below when plausible and at or below the mark, either in the rest of
        // the ending block or in the readings passed here.
        const auto below = [&](float v) { return ReadingPlausible(plan_, v) && v <= mark; };
        return std::any_of(afterEnd_.begin(), afterEnd_.end(), below) || std::any_of(after.begin(), after.end(), below);
    };
    // A run that ended at a range end and whose readings return to the level is out of range after
    // all.
    outOfRange_ = outOfRange_ || (endedAtRangeEnd_ && backBelow(level_));
    // The reading that triggered the run alone, the next one above the level again: no arc.
    const bool loneStart = endedByReading_ && !latched_ && points_.size() == 1;
    // An ordinary end is also undone when the level lies above the expected reading and readings
    // fall back to halfway between them. For example, level 0.4 and expected 0.1 give a mark of
    // 0.25.
    endUndone_ = endUndone_ || loneStart ||
                 (endedByReading_ && !endedAtRangeEnd_ && level_ > plan_.expectedReading &&
                  backBelow((level_ + plan_.expectedReading) / 2));
}

float MeasuredFeedrate(const CaseData& data, qint64 elapsedMs)
{
    // The path is the sweep plus one overshoot at each end on a circle of TestRadius. Dividing by
    // milliseconds and multiplying by 60000 gives mm per minute, with 0 ms taken as 1.
    const double arcMm = (2.0 * data.OvershootAngle + data.SweepAngle) / 360.0 * 2.0 * data.TestRadius * kPi12;
    return static_cast<float>(arcMm / static_cast<double>(std::max<qint64>(elapsedMs, 1)) * 1000.0 * 60.0);
}

FeedrateWarning CheckFeedrate(float measured, float programmed)
{
    // In hundredths, where a float times a small whole number is exact: equality never warns.
    const double hundredths = 100.0 * measured;
    // With programmed 1000, a measured 1150 gives 115000 against 115000 and no warning, 1151 warns
    // high, and anything below 850 warns low.
    if (hundredths > 115.0 * programmed)
        return FeedrateWarning::High;
    if (hundredths < 85.0 * programmed)
        return FeedrateWarning::Low;
    return FeedrateWarning::None;
}

namespace {

QString FeedrateText(float feedrate, const UnitState& units)
{
    // Shows the feedrate in the large unit, for example the value, the caption and "/min".
    return FormatNumber(feedrate * units.LargeFactor, units.LargeFormat) + units.LargeCaption + QStringLiteral("/min");
}

} // namespace

RunEvaluation EvaluateRun(const CapturePlan& plan, const CaseData& data, int points, qint64 elapsedMs,
                          const UnitState& units)
{
    RunEvaluation evaluation;
    const QString interrupted = Translate(QStringLiteral("Interrupted measurement")) + QStringLiteral(" - ");
    const QString low = Translate(QStringLiteral("Low feedrate suspected."));
    const QString high = Translate(QStringLiteral("High feedrate suspected."));
    if (plan.dynamic)
        evaluation.feedrate = MeasuredFeedrate(data, elapsedMs);
    const QString shown = FeedrateText(evaluation.feedrate, units);
    // Static runs are checked against the limit too. They have no measured feedrate, so only
    // dynamic runs add the "Under" value.
    if (points > plan.pointLimit) {
        evaluation.verdict = RunVerdict::TooManyPoints;
        QString message = interrupted + low;
        if (plan.dynamic)
            message += QStringLiteral(" (") + Translate(QStringLiteral("Under")) + QStringLiteral(" ") + shown +
                       QStringLiteral(")");
        evaluation.messages << message;
        return evaluation;
    }
    if (!plan.dynamic)
        return evaluation;
    // The count is multiplied by 10 to compare with kFewestPointsTenths, which is in tenths of the
    // expected count.
    if (10 * points < kFewestPointsTenths * plan.expectedPoints) { // in whole numbers
        evaluation.verdict = RunVerdict::TooFewPoints;
        evaluation.messages << interrupted + high + QStringLiteral(" (") + shown + QStringLiteral(")");
        return evaluation;
    }
    const QString warning = Translate(QStringLiteral("Warning")) + QStringLiteral(":  ");
    switch (CheckFeedrate(evaluation.feedrate, plan.programmedFeedrate)) {
    case FeedrateWarning::High:
        evaluation.messages << warning + high + QStringLiteral(" (") + shown + QStringLiteral(")");
        break;
    case FeedrateWarning::Low:
        evaluation.messages << warning + low + QStringLiteral(" (") + shown + QStringLiteral(")");
        break;
    case FeedrateWarning::None:
        break;
    }
    return evaluation;
}

namespace {

// Scales a stored run in place and keeps the widest run's count.
void FinishRun(CaseData& data, int run, const Settings& settings)
{
    const int targets = data.RunTargets[static_cast<std::size_t>(run)];
    // Each stored reading becomes ScaleFactor * reading - ZeroOffset; scale 1.001, reading 0.5 and
    // zero offset 0.01 give 0.4905.
    for (int j = 0; j < targets; ++j)
        data.Readings(run, j) = settings.ScaleFactor * data.Readings(run, j) - data.ZeroOffset;
    data.MaxTargets = std::max<int16_t>(data.MaxTargets, static_cast<int16_t>(targets));
}

} // namespace

void SettleCapturedRuns(Case& openCase)
{
    CaseData& data = openCase.Data;
    // AngleStep is recomputed from all the runs now held before the header is updated.
    data.AngleStep = data.StepOfRuns();
    SetHeldPointsHeader(openCase);
}

bool StoreDynamicRun(Case& openCase, std::span<const float> points, float feedrate, const Settings& settings)
{
    CaseData& data = openCase.Data;
    // With no room the function returns false and the case is unchanged.
    if (data.RunCount + 1 > kMaxCapturedRuns)
        return false;
    const int p = static_cast<int>(points.size());
    const double arc = 2.0 * data.OvershootAngle + data.SweepAngle;
    // 900 points with overshoot 45 and sweep 360 (arc 450) give swept 720 and lead-in 90, so the
    // run uses captured points 91 to 810. With no arc every point is swept and there is no
    // lead-in.
    const int swept = std::clamp(arc > 0 ? RoundToInt(data.SweepAngle / arc * p) : p, 0, std::min(p, kPointSlots));
    // The lead-in never pushes the run's points past the captured ones.
    const int leadIn = std::clamp(arc > 0 ? RoundToInt(data.OvershootAngle / arc * p) : 0, 0, p - swept);
    // At most "Maximum points", thinned as a file of the run would be on reading: the case
    // analysed, stored, written and read back is one case.
    const Thinning thinning = ThinSamples(swept, RunPointLimit(settings.MaxPoints));
    // ThinSamples sets the point count and averaging factor. Fewer than one point stores nothing.
    const int targets = static_cast<int>(thinning.points);
    if (targets < 1)
        return false;
    const auto thinnedPoint = [&](int j) {
        double sum = 0;
        for (int64_t k = 0; k < thinning.factor; ++k)
            sum += points[static_cast<std::size_t>(leadIn + j * thinning.factor + k)];
        return sum / static_cast<double>(thinning.factor);
    };
    Case stored = openCase; // committed whole, or not at all
    CaseData& into = stored.Data;
    // The runs grow from the readings as captured, not from an analysis of the earlier ones.
    into.restoreReadingsAsRead();
    const int run = into.RunCount + 1;
    into.RunCount = static_cast<int16_t>(run);
    into.RunFeedrate[static_cast<std::size_t>(run)] = feedrate;
    into.RunTargets[static_cast<std::size_t>(run)] = static_cast<int16_t>(targets);
    const bool counterClockwise = into.RunDirection[static_cast<std::size_t>(run)] == 1;
    for (int j = 0; j < targets; ++j)
        into.Readings(run, counterClockwise ? j : targets - 1 - j) = thinnedPoint(j);
    FinishRun(into, run, settings);
    SettleCapturedRuns(stored);
    // The open case changes only through this final move.
    openCase = std::move(stored);
    return true;
}

bool StoreStaticRuns(Case& openCase, const CapturePlan& plan, std::span<const float> points, const Settings& settings)
{
    CaseData& data = openCase.Data;
    // Each position gives one reading to each of two runs, so 16 points per run make 8 targets
    // from 16 readings. Because halves round to even, 7 gives 4 targets and 5 gives 2.
    const int targets = RoundToInt(plan.pointsPerRun / 2.0);
    if (data.RunCount + 2 > kMaxCapturedRuns || static_cast<int>(points.size()) < 2 * targets)
        return false;
    Case stored = openCase;
    CaseData& into = stored.Data;
    into.restoreReadingsAsRead();
    for (int m = 0; m < 2; ++m) {
        const int run = into.RunCount + 1;
        into.RunCount = static_cast<int16_t>(run);
        // m = 0 builds a run with direction -1 from the even readings, and m = 1 a run with
        // direction +1 from the odd ones.
        into.RunDirection[static_cast<std::size_t>(run)] = static_cast<int16_t>(2 * m - 1);
        into.RunTargets[static_cast<std::size_t>(run)] = static_cast<int16_t>(targets);
        // Each position where it was measured: the k-th reached holds readings 2k and 2k + 1.
        for (int k = 0; k < targets; ++k)
            into.Readings(run, StaticPointIndex(into.SweepAngle, plan.direction, k)) =
                points[static_cast<std::size_t>(2 * k + m)];
        FinishRun(into, run, settings);
    }
    SettleCapturedRuns(stored);
    openCase = std::move(stored);
    return true;
}

TargetGeometry MakeTargetGeometry(int width, int height, const Settings& settings, const UnitState& units,
                                  const CaseData& data)
{
    TargetGeometry target;
    const bool fineGauge = settings.BallBarType == static_cast<int16_t>(GaugeType::Qc10) ||
                           settings.BallBarType == static_cast<int16_t>(GaugeType::OwnGauge);
    const double largeFactor = units.LargeFactor != 0 ? units.LargeFactor : 1.0;
    if (settings.UnitsInch) {
        // Inch ticks are divided by LargeFactor into millimetres, with a zero factor taken as 1.
        target.tickMm = (fineGauge ? 0.002 : 0.01) / largeFactor;
        target.tickCaption = fineGauge ? QStringLiteral("0.002 in") : QStringLiteral("0.01 in");
    } else {
        target.tickMm = fineGauge ? 0.05 : 0.2;
        target.tickCaption = Translate(fineGauge ? QStringLiteral("50 µm") : QStringLiteral("200 µm"));
    }
    target.cx = RoundToInt(width / 2.0);
    target.cy = RoundToInt(height / 2.0);
    // Pixels per millimetre fit 10.5 ticks across the smaller side: 600 px with 0.05 mm ticks
    // gives about 1143 px/mm.
    target.scale = std::min(width, height) / (10.5 * target.tickMm);
    target.referenceRing = 3 * target.tickMm;
    target.ring = target.referenceRing;
    // When 0.9 * bar < radius, the ring shifts by bar - radius - zero offset. A reading of radius
    // - bar + zero offset then lands on the reference ring of three ticks.
    if (0.9 * data.BallBarLength < data.TestRadius)
        target.ring = data.BallBarLength + target.ring - data.TestRadius - data.ZeroOffset;
    target.minRadius = height / 10.5;
    target.maxRadius = height / 2.0;
    return target;
}

QPoint TracePoint(const TargetGeometry& target, double readingMm, int angleDeg)
{
    // The radius is clamped between height / 10.5 and height / 2, so off-scale readings stay on
    // the target.
    const double radius = std::max(std::min((target.ring + readingMm) * target.scale, target.maxRadius), target.minRadius);
    // The sign of angleDeg % 360 follows angleDeg, which cos and sin accept. y is subtracted
    // because screen y grows downward.
    const double angle = (angleDeg % 360) * kPi12 / 180.0;
    return {RoundToInt(radius * std::cos(angle) + target.cx), RoundToInt(target.cy - radius * std::sin(angle))};
}

AxisLabels TargetAxisLabels(const QString& plane)
{
    // The labels use the plane's first and last letters: "xy" gives x-, x+, y+, y-, and "xz" gives
    // x-, x+, z-, z+.
    const QString horizontal = plane.left(1);
    const QString vertical = plane.right(1);
    const bool swapped = plane == QStringLiteral("xz");
    return {horizontal + u'-', horizontal + u'+', vertical + (swapped ? u'-' : u'+'),
            vertical + (swapped ? u'+' : u'-')};
}

int TraceAngle(const CapturePlan& plan, int point)
{
    // Static runs take two readings per position, so the angle advances every second point. With
    // start -45 and step 0.5, point 10 gives -40 dynamic, and -42.5 rounds to -42 static.
    const int steps = plan.dynamic ? point : point / 2;
    return RoundToInt(plan.startAngle + steps * static_cast<double>(plan.signedStep));
}

bool IsOvershootPoint(const CapturePlan& plan, int pointsStored)
{
    // With 90 overshoot points and 720 per run, stored counts 1 to 90 and 811 onward are
    // overshoot.
    return pointsStored <= plan.overshootPoints || pointsStored > plan.overshootPoints + plan.pointsPerRun;
}

} // namespace sarvo::gauge
