/*
 * Turns one analysed case into a ResultsView: a list of (control, index, text) captions, a
 * visibility map keyed by ControlKey, per-page enabled flags, spectrum points and Pareto entries,
 * all filled by a Builder that lives for a single BuildResultsView call. Builder::build runs each
 * section once, and each section only appends captions or writes visibility, so nothing carries
 * over from one case to the next. ResultsView::caption and isVisible read the finished view back.
 * PageInfo, PageOfFaultCode and HelpContextOfPage answer from the static kPages table, indexed by
 * ResultPage value.
 */
#include "display/results_view.h"

#include "core/language_db.h"
#include "core/number_format.h"
#include "core/pi.h"
#include "core/utilities.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sarvo::display {

namespace {

// Row order must follow the ResultPage values, because PageInfo and availability index by the
// enum's integer. Each row holds the menu caption with its & accelerator, the frame title, a help
// context, an inclusive fault-code range (-1 when the page has none) and an optional note. The
// ranges do not overlap and together cover codes 0 to 19.
constexpr ResultPageInfo kPages[kResultPages] = {
    {"All", "All", 0, -1, -1, nullptr},
    {"A&xis Spike ", "Axis Spike", 1, 13, 14,
     "The value of axis spike increases on higher feedrates. So to confirm analysis another measurement with higher "
     "feedrate is needed.  "},
    {"&Backlash", "Backlash Step", 2, 0, 3,
     "To compensate backlash on your machine tool measurement should be done on the same feedrate as critical "
     "machinings are done. On static measurements the amounts of backlash and lateral play looks similar. So to "
     "distinguish these one, measure also dynamically."},
    {"Circ&ularity", "Circularity", 3, -1, -1, nullptr},
    {"Cycl&ic", "Cyclic Error", 4, 8, 9,
     "If pitch values are bigger than the radius of ball bar measurement, it is probable that straightness error on "
     "the axis can cause this amount of cyclic error."},
    {"IS&O", "Circularity according ISO 230-4", 3, -1, -1,
     "Bi-directional circular deviation G(b) and mean bi-directional radial deviation D are calculated only if the "
     "measurement contains one CW and one CCW circle. Circular deviation G and Radial deviation F is calculated for "
     "each round independently."},
    {"&Lateral Play", "Lateral Play", 5, 4, 5,
     "Both directions have to be measured to estimate value of the lateral play. The value of lateral play depends on "
     "the position on table."},
    {"Scal&e", "Scale Error", 6, 6, 7,
     "When using a non-calibrated ball bar equipment, it is impossible to find out absolute scale error values. So in "
     "those cases only scale mismatch value is shown. If value of absolute scale error is dependant on the feedrate, "
     "there might be a considerable servo lag on the machine."},
    {"Se&rvo", "Servo Response", 7, 10, 10,
     "This servo mismatch value is proportional and shows only mismatch of axis gains. Values on different machine "
     "tools can not be compared to each others."},
    {"S&quareness", "Squareness Error", 8, 15, 15,
     "When only one direction is measured, it is impossible to distinguish servo error and squareness error. So in "
     "those cases the squareness error value includes also the effect of servo error and in order to separete those "
     "two errors both directions should be measured."},
    {"Stic&k Slip", "Stick Slip", 9, 11, 12,
     "The value of stick slip depends on the feedrate. So to confirm analysis another measurement with different "
     "feedrate is needed."},
    {"S&traightness", "Straightness", 10, 16, 17,
     "If the pitch of ballscrews of the machine tool is bigger than the radius of ball bar measurement, it is "
     "possible that the cyclic error of ballscrews looks like straightness error. If that kind of phenomenon is "
     "suspected, a new measurement with bigger radius is needed."},
    {"&Vibration", "Random Vibration", 11, 18, 19, nullptr},
    {"&Pareto", " The most important error sources", 0, -1, -1, nullptr},
};

// Translation context passed to every TranslateIn call in this file.
const QString kForm = QStringLiteral("result");

constexpr int kShownRuns = 4;        // the window has four run rows
// s[0] holds the line count and the lines sit at 1..count, so the array holds at most
// kSpectrumSize - 1 lines.
constexpr int kMaxSpectrumLines = kSpectrumSize - 1;
// ServoH/ServoV holding exactly this value means the servo term was not found; availability and
// servo compare against it exactly.
constexpr double kServoNotFound = 100.0;

// Hidden as a group before any of them is shown, so at most one scale picture and one squareness
// picture end up visible.
const char* const kSignPictures[] = {"ImgScaleMinus", "ImgScalePlus", "ImgScaleMinusXZ", "ImgScalePlusXZ",
                                     "ImgMinus",      "ImgPlus",      "ImgMinusXZ",      "ImgPlusXZ"};

// Keeps references to the case and units, so it must not outlive them; build moves view_ out, so
// it is called once.
class Builder {
public:
    Builder(const Case& c, const UnitState& units, const Settings& settings)
        : c_(c), u_(units), e_(c.Results.ErrorValues), valid_(c.Results.ResultsValid), inch_(settings.UnitsInch),
          diameter_(2 * c.Data.TestRadius * units.LargeFactor), perLength_(settings.UnitsInch ? 12.0 : 1000.0)
    {
    }

    // No control/index pair is set twice across these sections; that matters because caption()
    // returns the first match, so a second set would be ignored.
    ResultsView build()
    {
        pageCaptions();
        titles();
        availability();
        circularity();
        spikeBacklashRadius();
        squareness();
        slipAndPlay();
        scale();
        cyclic();
        vibration();
        servo();
        straightness();
        iso();
        axisLetters();
        unitCaptions();
        view_.paretoAxisTitle = u_.SmallCaption;
        signPictures();
        spectrum();
        pareto();
        // A file without measured feedrates leaves the captions empty: 0 would read as a measurement.
        set("lblAverageFeedrate", -1, c_.Data.FeedrateMeasured() ? large(c_.Data.MeasuredFeedrateAverage) : QString());
        return std::move(view_);
    }

private:
    // Appends only; index -1 marks a control that is not part of an array, and ControlKey then
    // drops the "(n)" suffix.
    void set(const char* control, int index, QString text)
    {
        view_.captions.push_back({QLatin1String(control), index, std::move(text)});
    }
    // One value in both places of its control array.
    void setBoth(const char* control, const QString& text)
    {
        set(control, 0, text);
        set(control, 1, text);
    }
    // Later calls for the same key overwrite earlier ones, unlike set.
    void show(const char* control, int index, bool shown) { view_.visible[ControlKey(QLatin1String(control), index)] = shown; }

    QString format(double value, const QString& pattern) const { return FormatNumber(value, pattern, QLocale()); }
    // Micrometres scaled by SmallFactor into the display's small unit.
    QString small(double um) const { return format(um * u_.SmallFactor, u_.SmallFormat); }
    QString large(double mm) const { return format(mm * u_.LargeFactor, u_.LargeFormat); }
    // Same scaling as large but with LongFormat, used for radii.
    QString longer(double mm) const { return format(mm * u_.LargeFactor, u_.LongFormat); }
    // A value per metre as the error over the test diameter.
    QString overDiameter(double perMetre) const { return format(perMetre * u_.ScaleErrFactor * diameter_ / perLength_, u_.SmallFormat); }

    // An error-model value: blank when the fit did not find it, and while the fit is not current.
    QString term(double um) const { return valid_ && um != 0 ? small(um) : QString(); }
    // Blanks text that comes from the fit while the fit is not current; unlike term it keeps zero
    // values.
    QString fitted(const QString& text) const { return valid_ ? text : QString(); }

    // Letter at position which of the plane header: for "xz", 0 gives "x" and 1 gives "z".
    QString axis(int which) const { return c_.Header[HdrPlane].mid(which, 1); }
    QString runCaption(int run) const
    {
        // A negative direction means CW: run 2 with direction -1 reads "2." followed by the
        // translated "CW". Runs are numbered from 1.
        const bool cw = c_.Data.RunDirection[static_cast<std::size_t>(run)] < 0;
        return QString::number(run) + u'.' + Translate(cw ? QStringLiteral("CW") : QStringLiteral("CCW"));
    }
    // Keeps a negative or oversized RunCount from showing rows beyond the four the window has.
    int shownRuns() const { return std::clamp<int>(c_.Data.RunCount, 0, kShownRuns); }

    // The titles of value rows that the printed report labels its rows with.
    void titles()
    {
        set("LblServoTitle", 0, TranslateIn(kForm, QStringLiteral("Servo Mismatch")));
        set("LblDirVib", -1, TranslateIn(kForm, QStringLiteral("Directional Vibration")));
        set("LblPitchTitle", -1, TranslateIn(kForm, QStringLiteral("Pitch")));
        set("LblStraightTitle", 0, TranslateIn(kForm, QStringLiteral("Straightness")));
    }

    // One lblType and one frmType per page, with the page number as the array index.
    void pageCaptions()
    {
        for (int i = 0; i < kResultPages; ++i)
            set("lblType", i, TranslateIn(kForm, QString::fromLatin1(kPages[i].type)));
        for (int i = 0; i < kResultPages; ++i)
            set("frmType", i, TranslateIn(kForm, QString::fromLatin1(kPages[i].frame)));
    }

    // Computed whole every time: no page stays off because an earlier case switched it off.
    void availability()
    {
        // Everything starts enabled and the rules below only switch pages off.
        view_.pageEnabled.fill(true);
        // A static measurement has no data for these dynamic pages.
        if (!c_.Data.Dynamic) {
            for (ResultPage p : {ResultPage::AxisSpike, ResultPage::Cyclic, ResultPage::Servo, ResultPage::StickSlip,
                                 ResultPage::Vibration})
                view_.pageEnabled[static_cast<std::size_t>(p)] = false;
        }
        // Without a current fit only the circle evaluations stand: the error model's pages are off.
        if (!valid_) {
            // This loop overwrites every flag, including the ones the static rule set, so with an
            // invalid fit exactly All, Circularity and Iso stay on.
            for (int p = 0; p < kResultPages; ++p) {
                const auto page = ResultPage(p);
                view_.pageEnabled[std::size_t(p)] =
                    page == ResultPage::All || page == ResultPage::Circularity || page == ResultPage::Iso;
            }
        }
        // Runs even with a valid fit: no play found in either axis leaves nothing to show on that
        // page.
        if (e_.PlayH == 0 && e_.PlayV == 0)
            view_.pageEnabled[static_cast<std::size_t>(ResultPage::LateralPlay)] = false;
        // Both axes must be missing for the page to go off; one found axis keeps it on.
        if (e_.ServoH == kServoNotFound && e_.ServoV == kServoNotFound)
            view_.pageEnabled[static_cast<std::size_t>(ResultPage::Servo)] = false;
    }

    // The circle evaluations come before the error model, so they stand also after a failed fit;
    // a value of a part of the measurement that failed is blank.
    QString smallOf(MeasurementPart part, double um) const
    {
        const std::optional<double> value = c_.Results.partValue(part, um);
        return value ? small(*value) : QString();
    }
    QString degreesOf(MeasurementPart part, double degrees) const
    {
        const std::optional<double> value = c_.Results.partValue(part, degrees);
        return value ? format(*value, QStringLiteral("##0")) : QString();
    }

    // Index 0 shows the least-squares circle and index 1 the minimum-zone circle; indices 2 and 3
    // repeat the least-squares value for other pages. The index 0 centre comes from the error
    // values and is not filtered by part.
    void circularity()
    {
        using Part = MeasurementPart;
        const CircleResult& lsc = c_.Results.LscResult;
        const CircleResult& mzc = c_.Results.MzcResult;
        set("LblCentH", 0, small(e_.CentreH));
        set("LblCentV", 0, small(e_.CentreV));
        set("LblCentH", 1, smallOf(Part::MinZone, mzc.CentreH));
        set("LblCentV", 1, smallOf(Part::MinZone, mzc.CentreV));
        set("LblCirV", 0, smallOf(Part::Circularity, lsc.Circularity));
        set("LblCirV", 1, smallOf(Part::MinZone, mzc.Circularity));
        set("LblCirV", 2, smallOf(Part::Circularity, lsc.Circularity));
        set("LblCirV", 3, smallOf(Part::Circularity, lsc.Circularity));
        set("LblCirMaV", -1, smallOf(Part::Circularity, lsc.Max));
        set("LblCirMaP", 0, degreesOf(Part::Circularity, lsc.MaxPos));
        set("LblCirMaP", 1, degreesOf(Part::MinZone, mzc.MaxPos));
        set("LblCirMiV", -1, smallOf(Part::Circularity, lsc.Min));
        set("LblCirMiP", 0, degreesOf(Part::Circularity, lsc.MinPos));
        set("LblCirMiP", 1, degreesOf(Part::MinZone, mzc.MinPos));
    }

    // The mean of the two steps of an axis when both were found, else the one found; blank only
    // when neither was: steps of +4 and -4 mean 0, not nothing.
    QString backlash(double plus, double minus) const
    {
        // Zero counts as not found: steps of 3 and 0 give 3, and steps of 3 and 5 give 4.
        if (!valid_ || (plus == 0 && minus == 0))
            return {};
        if (plus != 0 && minus != 0)
            return small((plus + minus) / 2);
        return small(minus != 0 ? minus : plus);
    }

    void spikeBacklashRadius()
    {
        // setBoth gives the spike value the same text at indices 0 and 1.
        setBoth("LblSpikeH", term(e_.SpikeH));
        setBoth("LblSpikeV", term(e_.SpikeV));
        set("LblBlashH", -1, backlash(e_.Back0, e_.Back180));
        set("LblBlashV", -1, backlash(e_.Back90, e_.Back270));
        set("LblBVal0", -1, term(e_.Back0));
        set("LblBVal180", -1, term(e_.Back180));
        set("LblBVal90", -1, term(e_.Back90));
        set("LblBVal270", -1, term(e_.Back270));
        // The least-squares radius is shown unfiltered at indices 0 and 2; only the minimum-zone
        // radius at index 1 blanks when that part failed.
        const QString lscRadius = longer(c_.Results.LscResult.Radius);
        set("LblBestR", 0, lscRadius);
        set("LblBestR", 2, lscRadius);
        const std::optional<double> mzcRadius = c_.Results.partValue(MeasurementPart::MinZone, c_.Results.MzcResult.Radius);
        set("LblBestR", 1, mzcRadius ? longer(*mzcRadius) : QString());
    }

    void squareness()
    {
        // The angle is divided by 3600 and then by 180 with kPi12, its tangent is taken and it is
        // multiplied by 1000000, giving the per-metre value that overDiameter expects. Index 2
        // shows the raw angle.
        const double perMetre = std::tan(e_.Squareness / 3600 * kPi12 / 180) * 1000000;
        setBoth("LblSqEr", fitted(overDiameter(perMetre)));
        set("LblSqEr", 2, fitted(format(e_.Squareness, QStringLiteral("##0"))));
    }

    void slipAndPlay()
    {
        // term blanks a zero, so an axis with no slip or play found shows nothing rather than 0.
        setBoth("LblSlipH", term(e_.SlipH));
        setBoth("LblSlipV", term(e_.SlipV));
        setBoth("LblPlayH", term(e_.PlayH));
        setBoth("LblPlayV", term(e_.PlayV));
    }

    // Scale mismatch is H minus V: 12 and 5 per metre over a 300 mm diameter with ScaleErrFactor 1
    // give 7 * 300 / 1000 = 2.1.
    void scale()
    {
        set("LblScEr", -1, fitted(overDiameter(e_.ScaleH - e_.ScaleV)));
        // The H row shows the mismatch and the V row stays blank when there is no calibration, so
        // the H row never shows an absolute value then.
        const bool calibrated = c_.Data.Calibrated;
        // Without a calibrated bar only the mismatch is known: the panel covers the absolute values.
        show("PnlHide", -1, !calibrated);
        show("LblScaleAxis", 2, !calibrated);
        show("LblAxesH", 10, calibrated);
        if (calibrated) {
            set("LblScErH", 0, fitted(overDiameter(e_.ScaleH)));
            set("LblScErV", 0, fitted(overDiameter(e_.ScaleV)));
        } else {
            set("LblScErH", 0, fitted(overDiameter(e_.ScaleH - e_.ScaleV)));
            set("LblScErV", 0, QString());
        }
    }

    void cyclic()
    {
        // Both cyclic values share one found flag: if only H is non-zero, V is still shown as a
        // formatted zero, while each pitch blanks on its own zero.
        const bool found = valid_ && (e_.CyclicH != 0 || e_.CyclicV != 0);
        setBoth("LblCyclicH", found ? small(e_.CyclicH) : QString());
        setBoth("LblCyclicV", found ? small(e_.CyclicV) : QString());
        set("LblPitchH", -1, found && e_.PitchH != 0 ? large(e_.PitchH) : QString());
        set("LblPitchV", -1, found && e_.PitchV != 0 ? large(e_.PitchV) : QString());
        // Phase pattern with no decimals.
        const QString degrees = QStringLiteral("####");
        set("LblPhaseH", -1, found ? format(e_.PhaseH, degrees) : QString());
        set("LblPhaseV", -1, found ? format(e_.PhaseV, degrees) : QString());
    }

    void vibration()
    {
        setBoth("LblRandom", term(e_.Random));
        setBoth("LblPolarVib", term(e_.PolarVibration));
        // The angle only means something when a directional component was found.
        const bool directional = valid_ && e_.PolarVibration != 0;
        set("LblPolarAngle", -1, directional ? format(e_.VibrationAngle, QStringLiteral("###0")) : QString());
    }

    void servo()
    {
        // Both axes must be found; the caption is their difference, so ServoH 98 and ServoV 95
        // read "3".
        const bool found = valid_ && e_.ServoH != kServoNotFound && e_.ServoV != kServoNotFound;
        setBoth("LblServoH", found ? format(e_.ServoH - e_.ServoV, QStringLiteral("##0")) : QString());
        const int runs = shownRuns();
        const bool measured = c_.Data.FeedrateMeasured();
        // All four rows are always written so that rows left over from an earlier case are blanked
        // and hidden.
        for (int row = 0; row < kShownRuns; ++row) {
            const bool shown = row < runs;
            // Run arrays are indexed from 1, so row 0 reads run 1 and index 0 goes unused here.
            const auto run = static_cast<std::size_t>(row + 1);
            set("LblRoundServo", row, shown ? runCaption(row + 1) : QString());
            show("LblRoundServo", row, shown);
            set("lblRunFeedrate", row, shown && measured ? large(c_.Data.RunFeedrate[run]) : QString());
            show("lblRunFeedrate", row, shown);
        }
    }

    void straightness()
    {
        setBoth("LblStraightH", term(e_.StraightH));
        setBoth("LblStraightV", term(e_.StraightV));
    }

    // ISO 230-4 comes from the measurement itself, not from the fit.
    void iso()
    {
        const IsoResults& iso = c_.Results.Iso;
        using Part = MeasurementPart;
        const AnalysisResults& res = c_.Results;
        // An empty optional, from a failed part, and a zero value both show as blank.
        auto value = [this](std::optional<double> um) { return um && *um != 0 ? small(*um) : QString(); };
        set("LblIsoGb", -1, value(res.partValue(Part::MinZone, iso.IsoGb)));
        set("lblIsoD", -1, value(iso.IsoD));
        const int runs = shownRuns();
        for (int row = 0; row < kShownRuns; ++row) {
            const bool shown = row < runs;
            const auto run = static_cast<std::size_t>(row + 1);
            set("LblRound", row, shown ? runCaption(row + 1) : QString());
            set("LblIsoG", row, shown ? value(res.partValue(Part::IsoG, iso.IsoG[run])) : QString());
            // F is shown only when its part did not fail and at least one bound is non-zero, as
            // "min / max" in small units.
            const bool deviation = shown && !res.failed(Part::IsoF) && (iso.IsoFmin[run] != 0 || iso.IsoFmax[run] != 0);
            set("LblIsoF", row, deviation ? QString(small(iso.IsoFmin[run]) + QStringLiteral(" / ") + small(iso.IsoFmax[run])) : QString());
            show("PnlIsoG", row, shown);
            show("PnlIsoF", row, shown);
            show("LblRound", row, shown);
        }
    }

    void axisLetters()
    {
        // Sixteen axis-letter slots per axis; the B labels add a direction sign, and the scale
        // labels read like "(x-z)".
        const QString h = axis(0), v = axis(1);
        for (int i = 0; i < 16; ++i)
            set("LblAxesH", i, h);
        for (int i = 0; i < 16; ++i)
            set("LblAxesV", i, v);
        set("LblAxesHB", 0, h + u'+');
        set("LblAxesVB", 0, v + u'+');
        set("LblAxesHB", 1, h + u'-');
        set("LblAxesVB", 1, v + u'-');
        for (int i = 0; i < 3; ++i)
            set("LblScaleAxis", i, u'(' + h + u'-' + v + u')');
    }

    void unitCaptions()
    {
        // Fills 41 small-unit, 6 large-unit and 5 per-diameter captions.
        for (int i = 0; i <= 40; ++i)
            set("LblUnit", i, u_.SmallCaption);
        for (int i = 0; i <= 5; ++i)
            set("lblMMUnit", i, u_.LargeCaption);
        // A small offset is added before formatting: 0.01 with one decimal for inches, 0.1 with no
        // decimals otherwise.
        const QString diameter = inch_ ? format(diameter_ + 0.01, QStringLiteral("##0.0"))
                                       : format(diameter_ + 0.1, QStringLiteral("##0"));
        // Small caption, a slash, the diameter and the large caption, joined with no spaces.
        const QString perDiameter = u_.SmallCaption + u'/' + diameter + u_.LargeCaption;
        for (int i = 0; i <= 4; ++i)
            set("lblSqUnit", i, perDiameter);
    }

    // The signs of the scale mismatch and the squareness; none while the fit is not current.
    void signPictures()
    {
        // Hiding all first means an invalid fit leaves every sign picture hidden.
        for (const char* picture : kSignPictures)
            show(picture, -1, false);
        if (!valid_)
            return;
        // Only the plane "xz" picks the XZ pictures; every other plane uses the plain ones.
        const bool xz = c_.Header[HdrPlane] == QStringLiteral("xz");
        // A zero mismatch or zero squareness counts as plus.
        const bool scaleMinus = e_.ScaleH - e_.ScaleV < 0;
        const bool squareMinus = e_.Squareness < 0;
        show(xz ? (scaleMinus ? "ImgScaleMinusXZ" : "ImgScalePlusXZ") : (scaleMinus ? "ImgScaleMinus" : "ImgScalePlus"), -1, true);
        show(xz ? (squareMinus ? "ImgMinusXZ" : "ImgPlusXZ") : (squareMinus ? "ImgMinus" : "ImgPlus"), -1, true);
    }

    // Line i at i / W Hz, W the duration of the samples the lines were computed from. Without a
    // feedrate or run length W is unknown, and the lines stand at their numbers.
    void spectrum()
    {
        const auto& s = c_.Results.Spectrum;
        int lines = 0;
        // The count must be finite and at least 1; it is capped at kMaxSpectrumLines, and a
        // fractional count such as 7.6 gives 7 lines.
        if (valid_ && std::isfinite(s[0]) && s[0] >= 1)
            lines = s[0] >= kMaxSpectrumLines ? kMaxSpectrumLines : static_cast<int>(s[0]);

        const double feedrate = LeadingNumber(c_.Header[HdrFeedrate]);
        const int targets = c_.Data.RunTargets[1];
        float window = 0;
        if (feedrate > 0 && targets > 0) {
            const auto arcTime = static_cast<float>(c_.Data.SweepAngle / 360.0 * 2 * std::numbers::pi * c_.Data.TestRadius / feedrate * 60);
            window = static_cast<float>((lines + 1) * double(arcTime) * 2 / targets);
        }
        // A zero, negative or non-finite window, from a missing feedrate or target count, falls
        // back to line numbers.
        view_.spectrumInHertz = std::isfinite(window) && window > 0;
        view_.spectrum.reserve(static_cast<std::size_t>(lines));
        // Starts at 1 because s[0] is the count, not a line.
        for (int i = 1; i <= lines; ++i) {
            const double x = view_.spectrumInHertz ? i / double(window) : i;
            view_.spectrum.emplace_back(x, s[static_cast<std::size_t>(i)]);
        }
    }

    void pareto()
    {
        // No Pareto entries without a current fit.
        if (!valid_)
            return;
        const AnalysisResults& r = c_.Results;
        // Up to five ranks; codes outside 0..19, the range the page table's fault codes span, are
        // skipped, so fewer entries can result.
        for (int rank = 0; rank < 5; ++rank) {
            const int code = r.InfluenceOrder[static_cast<std::size_t>(rank)];
            if (code < 0 || code >= 20)
                continue;
            const auto k = static_cast<std::size_t>(code);
            // The influence value is scaled into the small display unit, matching paretoAxisTitle.
            view_.pareto.push_back({code, r.InfluenceName[k], r.InfluenceValue[k] * u_.SmallFactor});
        }
    }

    const Case& c_;
    const UnitState& u_;
    const ErrorParams e_; // a copy: the packed record's fields are read by value
    // Whether the error-model fit is current; gates term, fitted, backlash, cyclic, servo,
    // spectrum, Pareto and the sign pictures.
    const bool valid_;
    const bool inch_;
    const double diameter_;  // the test diameter in display units
    const double perLength_; // mm per m, or inches per foot
    ResultsView view_;
};

} // namespace

// ("LblUnit", 3) gives "LblUnit(3)"; any negative index gives just "LblUnit".
QString ControlKey(const QString& control, int index)
{
    if (index < 0)
        return control;
    return control + u'(' + QString::number(index) + u')';
}

// Linear scan returning the first match; nullopt means the pair was never set, which is different
// from a caption set to empty text.
std::optional<QString> ResultsView::caption(const QString& control, int index) const
{
    for (const ResultCaption& c : captions) {
        if (c.index == index && c.control == control)
            return c.text;
    }
    return std::nullopt;
}

// Keys that were never shown or hidden count as visible.
bool ResultsView::isVisible(const QString& key) const
{
    const auto it = visible.find(key);
    return it == visible.end() || it->second;
}

ResultsView BuildResultsView(const Case& c, const UnitState& units, const Settings& settings)
{
    return Builder(c, units, settings).build();
}

// No range check here, unlike HelpContextOfPage; page must be a valid ResultPage.
const ResultPageInfo& PageInfo(ResultPage page)
{
    return kPages[static_cast<std::size_t>(page)];
}

// Returns the first page whose inclusive range holds the code: 9 gives Cyclic, 10 gives Servo, and
// 20 gives nullopt. Pages with -1 are skipped.
std::optional<ResultPage> PageOfFaultCode(int code)
{
    for (int i = 0; i < kResultPages; ++i) {
        if (kPages[i].firstFault >= 0 && code >= kPages[i].firstFault && code <= kPages[i].lastFault)
            return ResultPage(i);
    }
    return std::nullopt;
}

int HelpContextOfPage(ResultPage page)
{
    const int i = static_cast<int>(page);
    // An out-of-range page gives help context 0 rather than reading past the table.
    if (i < 0 || i >= kResultPages)
        return 0;
    return kPages[i].help;
}

} // namespace sarvo::display
