/*
 * Builds and runs the results window: a tab widget with one page per result page, whose labels,
 * panels, sign sketches and two charts are registered in controls_ under a key made from a control
 * name and an index. Because of those keys, fill can write texts, visibility and page enablement
 * from a ResultsView by key alone. The constructor builds the pages in page order, translates the
 * window and sizes it so each tab caption fits. A bar pressed on the Pareto chart leads through
 * its fault code to a page. The window also handles help, its sub-window frame's size, centring on
 * first show and un-maximising after activation.
 */
#include "display/ui/results_window.h"

#include "display/fault_tree.h"

#include "core/help.h"
#include "core/language_db.h"
#include "core/progress.h"
#include "gui/form_utilities.h"
#include "gui/translate_form.h"

#include <algorithm>

#include <QClipboard>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTabBar>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace sarvo::display {

namespace {

// The chart's design size: the bars of the five largest influences fit it with their texts.
constexpr QSize kParetoSize(486, 242);
// Design size of the power spectrum chart; like the Pareto chart it accepts half of it, 210 by 90,
// as its minimum.
constexpr QSize kSpectrumChartSize(420, 180);

// A plain label that is not registered in controls_, so fill cannot address it; used for fixed
// titles and units.
QLabel* Text(const QString& text)
{
    return new QLabel(text);
}

// What frames the window: its sub-window in the main window's client area, or the window itself.
QWidget* MdiFrameOf(QWidget* window)
{
    // Close and resize go to the sub-window when there is one, so that the frame the user sees
    // changes and not only the widget inside it.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        return sub;
    return window;
}

// The sign sketches beside the scale mismatch and the squareness: a dashed nominal circle and the
// measured shape over it. The xz plane is seen with the opposite sense of rotation, so its
// squareness sketch is mirrored; an axis-parallel stretch reads the same either way.
class SignPicture : public QWidget {
public:
    // Scale draws an axis-parallel stretched ellipse, Squareness a tilted one.
    enum Kind { Scale, Squareness };

    // minus picks the sign of the shape and xz the mirrored plane; the fixed size lets the
    // sketches line up in their row.
    SignPicture(Kind kind, bool minus, bool xz) : kind_(kind), minus_(minus), xz_(xz) { setFixedSize(44, 44); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center();
        // Worked size: the widget is 44 square, so r = 22 - 3 = 19, leaving a three-pixel margin
        // for the pen; the crosshair spans 38 pixels.
        const double r = std::min(width(), height()) / 2.0 - 3;
        p.setPen(QPen(Qt::gray, 1));
        p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
        p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
        // The nominal circle has three quarters of r, 14.25 pixels, so the measured shape can
        // reach both outside and inside it.
        p.drawEllipse(c, r * 0.75, r * 0.75);

        p.translate(c);
        double angle = 0;
        // The measured ellipse is 0.95 r by 0.55 r, 18.05 by 10.45 pixels: wider than the nominal
        // circle along one direction and narrower across it.
        double along = r * 0.95;
        double across = r * 0.55;
        if (kind_ == Scale) {
            // A minus scale error turns the wide ellipse into a tall one by swapping its
            // semi-axes; xz changes nothing for this kind.
            if (minus_)
                std::swap(along, across);
        } else {
            angle = minus_ ? 45 : -45; // screen y runs down: -45 rises to the right
            // Mirroring reverses the tilt, so a minus squareness in the xz plane leans like a plus
            // one in the other planes.
            if (xz_)
                angle = -angle;
        }
        // The rotation follows the translation, so the ellipse turns about the widget's centre; at
        // angle 0 the scale shape stays axis-parallel.
        p.rotate(angle);
        p.setPen(QPen(QColor(160, 0, 0), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(0, 0), along, across);
    }

private:
    Kind kind_;
    bool minus_;
    bool xz_;
};

} // namespace

// --- charts -----------------------------------------------------------------------------------

ParetoChart::ParetoChart(QWidget* parent) : QWidget(parent)
{
    // Accepts half the design size, 243 by 121, so the tab can shrink; the expanding policy lets
    // it take the spare room.
    setMinimumSize(kParetoSize / 2);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ParetoChart::setChart(BarChart chart)
{
    // Replacing the chart only schedules a repaint; the bars are laid out again from the stored
    // data on each paint and press.
    chart_ = std::move(chart);
    update();
}

BarChartGeometry ParetoChart::barGeometry() const
{
    // Laid out from the widget's current rect and font each time, so a hit test follows the size
    // the chart has at that moment.
    return LayoutBarChart(chart_, QRectF(rect()), font(), this);
}

QImage ParetoChart::image() const
{
    // A chart that was never laid out has no size of its own yet.
    const QSize size = testAttribute(Qt::WA_Resized) ? this->size() : sizeHint();
    // An RGB32 image on a white fill gives the copied chart an opaque background; the painter
    // takes the widget's font so the texts match the screen.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font());
    DrawBarChart(painter, chart_, QRectF(image.rect()));
    return image;
}

QSize ParetoChart::sizeHint() const
{
    return kParetoSize;
}

void ParetoChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawBarChart(painter, chart_, QRectF(rect()));
}

void ParetoChart::mousePressEvent(QMouseEvent* event)
{
    // barAt yields an index only when the press lands on a bar; presses elsewhere emit nothing,
    // and the base handler runs in either case.
    if (const auto bar = barGeometry().barAt(event->position()))
        Q_EMIT barPressed(*bar);
    QWidget::mousePressEvent(event);
}

SpectrumChart::SpectrumChart(QWidget* parent) : QWidget(parent)
{
    // Same half-size minimum and expanding policy as the Pareto chart.
    setMinimumSize(kSpectrumChartSize / 2);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void SpectrumChart::setChart(LineChart chart)
{
    // The line chart is redrawn from the stored data on each paint, so setting it only needs an
    // update.
    chart_ = std::move(chart);
    update();
}

QSize SpectrumChart::sizeHint() const
{
    return kSpectrumChartSize;
}

void SpectrumChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawLineChart(painter, chart_, QRectF(rect()));
}

// --- window -----------------------------------------------------------------------------------

ResultsWindow::ResultsWindow(const QString& appPath, const QString& errHelpFile, QWidget* parent)
    : QWidget(parent)
    , tabs_(new QTabWidget)
    , help_(new QPushButton(QStringLiteral("Help")))
    , close_(new QPushButton(QStringLiteral("&Close")))
    , tree_(new QPushButton(QStringLiteral("Fault tree")))
{
    setObjectName(QStringLiteral("result"));
    setProperty("tag", QStringLiteral("result"));
    setWindowTitle(QStringLiteral("Analysis Results"));
    // The help path is the two strings joined directly, so one of them must carry the path
    // separator.
    setHelpFile(appPath, errHelpFile);

    tabs_->setObjectName(QStringLiteral("tabResult"));
    // The tabs take their captions from the type labels, so the tab widget is not translated itself.
    tabs_->setProperty("noTranslate", true);
    // Pages are built in page order, and the unit, mm-unit and per-diameter counters advance as
    // each page builds, so the index every unit label receives depends on this order and on the
    // row order inside each build method.
    for (int i = 0; i < kResultPages; ++i) {
        // The type labels only carry the tab captions through translation; they are never shown.
        types_[i] = named(new QLabel(QString::fromLatin1(PageInfo(ResultPage(i)).type), this), QStringLiteral("lblType"), i);
        types_[i]->hide();
        tabs_->addTab(buildPage(i), types_[i]->text());
    }

    help_->setObjectName(QStringLiteral("CmdHelp"));
    close_->setObjectName(QStringLiteral("cmdClose"));
    tree_->setObjectName(QStringLiteral("cmdTree"));
    tree_->hide(); // no operation offers the fault-tree hand-over
    connect(help_, &QPushButton::clicked, this, &ResultsWindow::showHelp);
    // The hand-over receives the jump key of the current tab; with no hand-over set, a click does
    // nothing.
    connect(tree_, &QPushButton::clicked, this, [this] {
        if (faultTreeHandOver_)
            faultTreeHandOver_(FaultTreeJumpKey(tabs_->currentIndex()));
    });
    connect(close_, &QPushButton::clicked, this, [this] { MdiFrameOf(this)->close(); });
    // pareto_ and copy_ exist only once buildPareto has run inside the page loop, so these two
    // connections must stay after it.
    connect(pareto_, &ParetoChart::barPressed, this, &ResultsWindow::openParetoBar);
    connect(copy_, &QPushButton::clicked, this, &ResultsWindow::copyChart);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(tree_);
    buttons->addStretch();
    buttons->addWidget(help_);
    buttons->addWidget(close_);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(tabs_, 1);
    outer->addLayout(buttons);
    // A first size before translation; the width is widened below once the translated captions are
    // known.
    resize(720, 480);

    // Translation runs on the finished widget tree, then the tab captions are copied from the
    // translated type labels, and only then is the tab bar measured.
    TranslateForm(*this);
    syncTabCaptions();
    // The opening size keeps the 480 height and is at least 720 wide, wider when the tab bar needs
    // it; sizeHint returns it.
    openingSize_ = QSize(std::max(width(), widthForTabs()), height());
    resize(openingSize_);
    // The window opens on the Pareto page; the first fill may move it to Circularity.
    tabs_->setCurrentIndex(int(ResultPage::Pareto));
}

int ResultsWindow::widthForTabs() const
{
    // Wide enough for every tab caption in the language of the moment (German ones are long).
    const QMargins margins = layout()->contentsMargins();
    // Worked width: a tab bar hint of 600, layout margins of 9 on each side and a frame width of 2
    // give 600 + 18 + 4 + 8 = 630.
    const int tabsFrame = 2 * tabs_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs_) + 8;
    return tabs_->tabBar()->sizeHint().width() + margins.left() + margins.right() + tabsFrame;
}

void ResultsWindow::fitTabs()
{
    // Captions first, since the measure reads the tab bar's hint for the captions just set.
    syncTabCaptions();
    const int wanted = widthForTabs();
    // The opening size only grows, so a later sizeHint keeps room for the widest language seen so
    // far.
    openingSize_.setWidth(std::max(openingSize_.width(), wanted));
    if (width() >= wanted)
        return;
    QWidget* frame = MdiFrameOf(this);
    // The frame grows by the shortfall: with the window 600 wide and 630 wanted, a frame 616 wide
    // becomes 646; the height stays.
    frame->resize(frame->width() + wanted - width(), frame->height());
}

void ResultsWindow::setFaultTreeHandOver(std::function<void(const QString& jumpKey)> handOver)
{
    // Replaces any earlier hand-over; the tree button's click handler is the one reader.
    faultTreeHandOver_ = std::move(handOver);
}

void ResultsWindow::setHelpFile(const QString& appPath, const QString& errHelpFile)
{
    helpFile_ = appPath + errHelpFile;
}

template <class W>
W* ResultsWindow::named(W* widget, const QString& control, int index)
{
    // Keys combine control name and index, so one name can appear on several pages, as LblCirV 0
    // and 1 on the circularity page, 2 on the summary and 3 beside the Pareto chart; a repeated
    // key replaces the earlier widget in the map.
    const QString key = ControlKey(control, index);
    widget->setObjectName(key);
    controls_.insert(key, widget);
    return widget;
}

QLabel* ResultsWindow::value(const QString& control, int index, const QString& design)
{
    QLabel* label = caption(control, index, design);
    // A value is a caption dressed as a sunken, right-aligned readout at least 72 pixels wide.
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(72);
    return label;
}

QLabel* ResultsWindow::caption(const QString& control, int index, const QString& design)
{
    auto* label = named(new QLabel(design), control, index);
    // The view writes these; translating a shown value would only add it as a text to translate.
    label->setProperty("noTranslate", true);
    return label;
}

QLabel* ResultsWindow::unit()
{
    // Each call takes the next index, so the first unit label built is LblUnit 0, the next LblUnit
    // 1, and so on across all pages.
    return caption(QStringLiteral("LblUnit"), units_++, QStringLiteral("µm"));
}

QLabel* ResultsWindow::mmUnit()
{
    return caption(QStringLiteral("lblMMUnit"), mmUnits_++, QStringLiteral("mm"));
}

QWidget* ResultsWindow::feedrateUnit()
{
    // "/min" right after the unit, however wide the unit's column is.
    auto* cell = new QWidget;
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The mm label inside takes its own lblMMUnit index like any other; the trailing stretch keeps
    // /min against it.
    row->addWidget(mmUnit());
    row->addWidget(Text(QStringLiteral("/min")));
    row->addStretch();
    return cell;
}

QLabel* ResultsWindow::perDiameterUnit()
{
    return caption(QStringLiteral("lblSqUnit"), perDiameterUnits_++, QStringLiteral("µm/m"));
}

QLabel* ResultsWindow::label(const QString& key) const
{
    // Null when the key is unknown or names a widget that is not a label.
    return qobject_cast<QLabel*>(controls_.value(key));
}

QWidget* ResultsWindow::buildPage(int index)
{
    const auto page = ResultPage(index);
    const ResultPageInfo& info = PageInfo(page);
    // Each page's content sits in a group box keyed frmType with the page index, whose title fill
    // can rewrite.
    auto* frame = named(new QGroupBox(QString::fromLatin1(info.frame)), QStringLiteral("frmType"), index);
    auto* box = new QVBoxLayout(frame);
    switch (page) {
    case ResultPage::All:
        buildAll(box);
        break;
    case ResultPage::AxisSpike:
        // The numbers are the axis-caption index for this page and the value index: the spike page
        // uses axis captions 6 with LblSpikeH/V 1, while the summary page uses 1 with values 0.
        buildAxisPair(box, QStringLiteral("Axis Spike Value"), 6, QStringLiteral("LblSpikeH"), QStringLiteral("LblSpikeV"), 1);
        break;
    case ResultPage::Backlash:
        buildBacklash(box);
        break;
    case ResultPage::Circularity:
        buildCircularity(box);
        break;
    case ResultPage::Cyclic:
        buildCyclic(box);
        break;
    case ResultPage::Iso:
        buildIso(box);
        break;
    case ResultPage::LateralPlay:
        buildAxisPair(box, QStringLiteral("Lateral Play"), 9, QStringLiteral("LblPlayH"), QStringLiteral("LblPlayV"), 1);
        break;
    case ResultPage::Scale:
        buildScale(box);
        break;
    case ResultPage::Servo:
        buildServo(box);
        break;
    case ResultPage::Squareness:
        buildSquareness(box);
        break;
    case ResultPage::StickSlip:
        buildAxisPair(box, QStringLiteral("Stick Slip Value"), 11, QStringLiteral("LblSlipH"), QStringLiteral("LblSlipV"), 1);
        break;
    case ResultPage::Straightness:
        buildAxisPair(box, QStringLiteral("Straightness"), 12, QStringLiteral("LblStraightH"), QStringLiteral("LblStraightV"), 0);
        break;
    case ResultPage::Vibration:
        buildVibration(box);
        break;
    case ResultPage::Pareto:
        buildPareto(box);
        break;
    }
    // A page with a hint ends with a stretch and then the hint, so the hint sits at the bottom;
    // pages without one get the stretch alone, except Vibration and Pareto, whose charts already
    // take the spare height.
    if (const char* hint = info.hint) {
        box->addStretch();
        auto* panel = named(new QFrame, QStringLiteral("PnlHint"), index);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        auto* text = named(new QLabel(QString::fromLatin1(hint)), QStringLiteral("LblHint"), index);
        text->setWordWrap(true);
        // A hint longer than a translation key is translated from the long texts, under its own name.
        if (text->text().size() > kMaxKeyLength)
            text->setProperty("tag", text->objectName());
        auto* panelLayout = new QVBoxLayout(panel);
        panelLayout->addWidget(text);
        box->addWidget(panel);
    } else if (page != ResultPage::Vibration && page != ResultPage::Pareto) {
        box->addStretch();
    }

    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(frame);
    return tab;
}

void ResultsWindow::buildAll(QVBoxLayout* box)
{
    auto* g = new QGridLayout;
    int row = 0;
    // A title the printed report reads too has a name of its own.
    const auto titled = [this](const QString& title, const QString& control, int index) {
        QLabel* label = Text(title);
        // An empty control name leaves the title unregistered.
        return control.isEmpty() ? label : named(label, control, index);
    };
    // Columns: title 0, value 2, unit 3, optional extra spanning 4 to 6; column 1 stays empty here
    // because pair rows put their X caption there.
    const auto single = [&](const QString& title, QWidget* value, QWidget* unit, QWidget* extra = nullptr,
                            const QString& control = {}) {
        // Single rows register a named title with index -1, pair rows with 0.
        g->addWidget(titled(title, control, -1), row, 0);
        g->addWidget(value, row, 2);
        g->addWidget(unit, row, 3);
        if (extra)
            g->addWidget(extra, row, 4, 1, 3);
        ++row;
    };
    // The axes index gives this row's X and Y captions keys distinct from the copies on the other
    // pages.
    const auto pair = [&](const QString& title, int axes, QWidget* h, QWidget* v, const QString& control = {}) {
        g->addWidget(titled(title, control, 0), row, 0);
        g->addWidget(caption(QStringLiteral("LblAxesH"), axes, QStringLiteral("X")), row, 1);
        g->addWidget(h, row, 2);
        // Each pair row calls unit() twice, taking two LblUnit indices.
        g->addWidget(unit(), row, 3);
        g->addWidget(caption(QStringLiteral("LblAxesV"), axes, QStringLiteral("Y")), row, 4);
        g->addWidget(v, row, 5);
        g->addWidget(unit(), row, 6);
        ++row;
    };
    single(QStringLiteral("Average Feedrate"), value(QStringLiteral("lblAverageFeedrate")), feedrateUnit());
    single(QStringLiteral("Best Radius"), value(QStringLiteral("LblBestR"), 2), mmUnit());
    single(QStringLiteral("Circularity Value"), value(QStringLiteral("LblCirV"), 2), unit());
    pair(QStringLiteral("Backlash"), 0, value(QStringLiteral("LblBlashH")), value(QStringLiteral("LblBlashV")));
    pair(QStringLiteral("Axis Spike"), 1, value(QStringLiteral("LblSpikeH"), 0), value(QStringLiteral("LblSpikeV"), 0));
    pair(QStringLiteral("Lateral Play"), 2, value(QStringLiteral("LblPlayH"), 0), value(QStringLiteral("LblPlayV"), 0));
    single(QStringLiteral("Scale Mismatch"), value(QStringLiteral("LblScEr")), perDiameterUnit(),
           caption(QStringLiteral("LblScaleAxis"), 0, QStringLiteral("(x-y)")));
    single(QStringLiteral("Squareness Error"), value(QStringLiteral("LblSqEr"), 0), perDiameterUnit());
    pair(QStringLiteral("Straightness"), 3, value(QStringLiteral("LblStraightH"), 1), value(QStringLiteral("LblStraightV"), 1),
         QStringLiteral("LblStraightTitle"));
    single(QStringLiteral("Servo Response"), value(QStringLiteral("LblServoH"), 1), Text(QStringLiteral("%")),
           caption(QStringLiteral("LblScaleAxis"), 1, QStringLiteral("(x-y)")));
    pair(QStringLiteral("Cyclic Error"), 4, value(QStringLiteral("LblCyclicH"), 1), value(QStringLiteral("LblCyclicV"), 1));
    pair(QStringLiteral("Stick Slip"), 5, value(QStringLiteral("LblSlipH"), 0), value(QStringLiteral("LblSlipV"), 0));
    single(QStringLiteral("Random Vibration"), value(QStringLiteral("LblRandom"), 1), unit());
    single(QStringLiteral("Directional Vibration"), value(QStringLiteral("LblPolarVib"), 0), unit(), nullptr,
           QStringLiteral("LblDirVib"));
    // Column 7 takes all the spare width, keeping the used columns packed to the left.
    g->setColumnStretch(7, 1);
    box->addLayout(g);
}

void ResultsWindow::buildAxisPair(QVBoxLayout* box, const QString& title, int axes, const QString& h, const QString& v,
                                  int index)
{
    auto* g = new QGridLayout;
    // The title spans four columns; below it column 0 stays at least 24 wide, indenting the two
    // axis rows.
    g->addWidget(Text(title), 0, 0, 1, 4);
    g->addWidget(caption(QStringLiteral("LblAxesH"), axes, QStringLiteral("X")), 1, 1);
    g->addWidget(value(h, index), 1, 2);
    g->addWidget(unit(), 1, 3);
    g->addWidget(caption(QStringLiteral("LblAxesV"), axes, QStringLiteral("Y")), 2, 1);
    g->addWidget(value(v, index), 2, 2);
    g->addWidget(unit(), 2, 3);
    g->setColumnMinimumWidth(0, 24);
    g->setColumnStretch(4, 1);
    box->addLayout(g);
}

void ResultsWindow::buildBacklash(QVBoxLayout* box)
{
    auto* g = new QGridLayout;
    g->addWidget(Text(QStringLiteral("Axes")), 0, 0);
    g->addWidget(Text(QStringLiteral("Value")), 0, 1);
    g->addWidget(Text(QStringLiteral("Position")), 0, 3);
    // axis and axisIndex key the axis caption, design is its shown text, value the readout's
    // control name and position the fixed angle text.
    struct Row {
        const char* axis;
        int axisIndex;
        const char* design;
        const char* value;
        const char* position;
    };
    // Each axis's plus step, then its minus step.
    const Row rows[] = {{"LblAxesHB", 0, "X+", "LblBVal0", "0 °"},
                        {"LblAxesHB", 1, "X-", "LblBVal180", "180 °"},
                        {"LblAxesVB", 0, "Y+", "LblBVal90", "90 °"},
                        {"LblAxesVB", 1, "Y-", "LblBVal270", "270 °"}};
    int row = 1;
    for (const Row& r : rows) {
        g->addWidget(caption(QLatin1String(r.axis), r.axisIndex, QLatin1String(r.design)), row, 0);
        g->addWidget(value(QLatin1String(r.value)), row, 1);
        g->addWidget(unit(), row, 2);
        // fromUtf8 because the position texts hold a degree sign; the ASCII names go through
        // QLatin1String.
        g->addWidget(Text(QString::fromUtf8(r.position)), row, 3);
        ++row;
    }
    g->setColumnStretch(4, 1);
    box->addLayout(g);
}

void ResultsWindow::buildCircularity(QVBoxLayout* box)
{
    auto* g = new QGridLayout;
    // Headers over the two value columns, 2 and 3.
    g->addWidget(Text(QStringLiteral("LSC")), 0, 2, Qt::AlignHCenter);
    g->addWidget(Text(QStringLiteral("MZC")), 0, 3, Qt::AlignHCenter);
    int row = 1;
    // Null cells stay empty, as the max and min values fill only the first column; an empty title
    // leaves column 0 empty.
    const auto line = [&](const QString& title, QWidget* lsc, QWidget* mzc, QWidget* unit) {
        if (!title.isEmpty())
            g->addWidget(Text(title), row, 0);
        if (lsc)
            g->addWidget(lsc, row, 2);
        if (mzc)
            g->addWidget(mzc, row, 3);
        g->addWidget(unit, row, 4);
        ++row;
    };
    line(QStringLiteral("Circularity Value"), value(QStringLiteral("LblCirV"), 0), value(QStringLiteral("LblCirV"), 1), unit());
    line(QStringLiteral("Max Value"), value(QStringLiteral("LblCirMaV")), nullptr, unit());
    line(QStringLiteral("Max Position"), value(QStringLiteral("LblCirMaP"), 0), value(QStringLiteral("LblCirMaP"), 1),
         Text(QStringLiteral("°")));
    line(QStringLiteral("Min Value"), value(QStringLiteral("LblCirMiV")), nullptr, unit());
    line(QStringLiteral("Min Position"), value(QStringLiteral("LblCirMiP"), 0), value(QStringLiteral("LblCirMiP"), 1),
         Text(QStringLiteral("°")));
    line(QStringLiteral("Best Radius"), value(QStringLiteral("LblBestR"), 0), value(QStringLiteral("LblBestR"), 1), mmUnit());
    // The X caption goes on the current row before line() advances it, so it lands beside the
    // centre-offset values; the Y caption is placed the same way on the next row.
    g->addWidget(caption(QStringLiteral("LblAxesH"), 7, QStringLiteral("X")), row, 1);
    line(QStringLiteral("Centre Offset"), value(QStringLiteral("LblCentH"), 0), value(QStringLiteral("LblCentH"), 1), unit());
    g->addWidget(caption(QStringLiteral("LblAxesV"), 7, QStringLiteral("Y")), row, 1);
    line(QString(), value(QStringLiteral("LblCentV"), 0), value(QStringLiteral("LblCentV"), 1), unit());
    g->setColumnStretch(5, 1);
    box->addLayout(g);
}

void ResultsWindow::buildCyclic(QVBoxLayout* box)
{
    auto* g = new QGridLayout;
    g->addWidget(Text(QStringLiteral("Axes")), 0, 0);
    g->addWidget(Text(QStringLiteral("Value")), 0, 1);
    g->addWidget(named(Text(QStringLiteral("Pitch")), QStringLiteral("LblPitchTitle")), 0, 3);
    g->addWidget(Text(QStringLiteral("Phase")), 0, 5);
    const char* const axes[] = {"LblAxesH", "LblAxesV"};
    const char* const letters[] = {"X", "Y"};
    const char* const suffix[] = {"H", "V"};
    // LblCyclicH and LblCyclicV take index 0 here, while the summary page uses index 1 of the same
    // names; pitch and phase appear only on this page.
    for (int i = 0; i < 2; ++i) {
        const int row = i + 1;
        g->addWidget(caption(QLatin1String(axes[i]), 8, QLatin1String(letters[i])), row, 0);
        g->addWidget(value(QStringLiteral("LblCyclic") + QLatin1String(suffix[i]), 0), row, 1);
        g->addWidget(unit(), row, 2);
        g->addWidget(value(QStringLiteral("LblPitch") + QLatin1String(suffix[i])), row, 3);
        g->addWidget(mmUnit(), row, 4);
        g->addWidget(value(QStringLiteral("LblPhase") + QLatin1String(suffix[i])), row, 5);
        g->addWidget(Text(QStringLiteral("±180 °")), row, 6);
    }
    g->setColumnStretch(7, 1);
    box->addLayout(g);
}

void ResultsWindow::buildIso(QVBoxLayout* box)
{
    auto* g = new QGridLayout;
    g->addWidget(Text(QStringLiteral("Run")), 0, 0);
    g->addWidget(Text(QStringLiteral("G")), 0, 1, Qt::AlignHCenter);
    // The unit stands once in the header over each column rather than on every run row.
    g->addWidget(unit(), 0, 2);
    g->addWidget(Text(QStringLiteral("Fmin / Fmax")), 0, 3, Qt::AlignHCenter);
    g->addWidget(unit(), 0, 4);
    // Wraps a caption in a sunken frame registered under its own key and run index, so visibility
    // is set on the frame while fill sets the inner label's text.
    const auto panel = [this](const QString& control, int index, QLabel* inner) {
        auto* frame = named(new QFrame, control, index);
        frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        inner->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* layout = new QHBoxLayout(frame);
        layout->setContentsMargins(4, 1, 4, 1);
        layout->addWidget(inner);
        frame->setMinimumWidth(72);
        // A row is shown only for a run the case has.
        frame->hide();
        return frame;
    };
    // Four run rows at grid rows 1 to 4, all hidden at first; rows 5 and 6 hold G(b) and D.
    for (int r = 0; r < 4; ++r) {
        QLabel* run = caption(QStringLiteral("LblRound"), r, QString::number(r + 1));
        run->hide();
        g->addWidget(run, r + 1, 0);
        g->addWidget(panel(QStringLiteral("PnlIsoG"), r, caption(QStringLiteral("LblIsoG"), r)), r + 1, 1);
        g->addWidget(panel(QStringLiteral("PnlIsoF"), r, caption(QStringLiteral("LblIsoF"), r)), r + 1, 3);
    }
    g->addWidget(Text(QStringLiteral("G(b)")), 5, 0);
    g->addWidget(value(QStringLiteral("LblIsoGb")), 5, 1);
    g->addWidget(unit(), 5, 2);
    g->addWidget(Text(QStringLiteral("D")), 6, 0);
    g->addWidget(value(QStringLiteral("lblIsoD")), 6, 1);
    g->addWidget(unit(), 6, 2);
    g->setColumnStretch(5, 1);
    box->addLayout(g);
}

void ResultsWindow::buildScale(QVBoxLayout* box)
{
    auto* g = new QGridLayout;
    g->addWidget(Text(QStringLiteral("Scale Error Value")), 0, 0, 1, 4);
    // The horizontal row names its axis when calibrated, else the axis pair of the mismatch.
    auto* axisCell = new QHBoxLayout;
    axisCell->addWidget(caption(QStringLiteral("LblAxesH"), 10, QStringLiteral("X")));
    axisCell->addWidget(caption(QStringLiteral("LblScaleAxis"), 2, QStringLiteral("(x-y)")));
    g->addLayout(axisCell, 1, 1);
    g->addWidget(value(QStringLiteral("LblScErH"), 0), 1, 2);
    g->addWidget(perDiameterUnit(), 1, 3);
    // The three vertical-row widgets are kept so applyScaleCover can hide them whenever the cover
    // is shown.
    scaleRowV_[0] = caption(QStringLiteral("LblAxesV"), 10, QStringLiteral("Y"));
    scaleRowV_[1] = value(QStringLiteral("LblScErV"), 0);
    scaleRowV_[2] = perDiameterUnit();
    for (int i = 0; i < 3; ++i)
        g->addWidget(scaleRowV_[i], 2, i + 1);
    // Shown, it takes the place of the vertical row: without a calibrated bar only the mismatch is known.
    auto* cover = named(new QWidget, QStringLiteral("PnlHide"));
    cover->hide();
    // The cover spans the same three cells as the vertical row.
    g->addWidget(cover, 2, 1, 1, 3);

    auto* pictures = new QHBoxLayout;
    const std::pair<const char*, SignPicture*> signs[] = {
        {"ImgScaleMinus", new SignPicture(SignPicture::Scale, true, false)},
        {"ImgScalePlus", new SignPicture(SignPicture::Scale, false, false)},
        {"ImgScaleMinusXZ", new SignPicture(SignPicture::Scale, true, true)},
        {"ImgScalePlusXZ", new SignPicture(SignPicture::Scale, false, true)}};
    // All four sketches start hidden; fill can show the one for the sign and plane by its name.
    for (const auto& [name, picture] : signs) {
        pictures->addWidget(named(picture, QLatin1String(name)));
        picture->hide();
    }
    // The sketches span both value rows in column 5, with column 4 as a gap of at least 16 pixels.
    g->addLayout(pictures, 1, 5, 2, 1);
    g->setColumnMinimumWidth(0, 24);
    g->setColumnMinimumWidth(4, 16);
    g->setColumnStretch(6, 1);
    box->addLayout(g);
}

void ResultsWindow::buildServo(QVBoxLayout* box)
{
    auto* g = new QGridLayout;
    g->addWidget(named(Text(QStringLiteral("Servo Mismatch")), QStringLiteral("LblServoTitle"), 0), 0, 0);
    g->addWidget(value(QStringLiteral("LblServoH"), 0), 0, 1);
    g->addWidget(Text(QStringLiteral("%")), 0, 2);
    // Row 1 is an empty spacer, at least 12 pixels high, between the mismatch and the run table.
    g->setRowMinimumHeight(1, 12);
    g->addWidget(Text(QStringLiteral("Round")), 2, 0);
    g->addWidget(Text(QStringLiteral("Measured Feedrate")), 2, 1);
    g->addWidget(feedrateUnit(), 2, 2, 1, 2);
    // Four hidden run rows at grid rows 3 to 6, each measured feedrate starting as a dash.
    for (int r = 0; r < 4; ++r) {
        QLabel* run = caption(QStringLiteral("LblRoundServo"), r, QString::number(r + 1));
        QLabel* feedrate = value(QStringLiteral("lblRunFeedrate"), r, QStringLiteral("-"));
        run->hide();
        feedrate->hide();
        g->addWidget(run, r + 3, 0);
        g->addWidget(feedrate, r + 3, 1);
    }
    g->setColumnStretch(4, 1);
    box->addLayout(g);
}

void ResultsWindow::buildSquareness(QVBoxLayout* box)
{
    auto* g = new QGridLayout;
    g->addWidget(Text(QStringLiteral("Squareness Error Value")), 0, 0);
    // The same squareness error shown twice, index 1 in µm/m and index 2 in arcsec; the summary
    // page's copy is index 0.
    g->addWidget(value(QStringLiteral("LblSqEr"), 1), 0, 1);
    g->addWidget(perDiameterUnit(), 0, 2);
    g->addWidget(value(QStringLiteral("LblSqEr"), 2), 1, 1);
    g->addWidget(Text(QStringLiteral("arcsec")), 1, 2);
    auto* pictures = new QHBoxLayout;
    const std::pair<const char*, SignPicture*> signs[] = {
        {"ImgMinus", new SignPicture(SignPicture::Squareness, true, false)},
        {"ImgPlus", new SignPicture(SignPicture::Squareness, false, false)},
        {"ImgMinusXZ", new SignPicture(SignPicture::Squareness, true, true)},
        {"ImgPlusXZ", new SignPicture(SignPicture::Squareness, false, true)}};
    for (const auto& [name, picture] : signs) {
        pictures->addWidget(named(picture, QLatin1String(name)));
        picture->hide();
    }
    g->addLayout(pictures, 0, 4, 2, 1);
    g->setColumnMinimumWidth(3, 16);
    g->setColumnStretch(5, 1);
    box->addLayout(g);
}

void ResultsWindow::buildVibration(QVBoxLayout* box)
{
    auto* g = new QGridLayout;
    g->addWidget(Text(QStringLiteral("Random Vibration Value")), 0, 0);
    g->addWidget(value(QStringLiteral("LblRandom"), 0), 0, 1);
    g->addWidget(unit(), 0, 2);
    g->addWidget(Text(QStringLiteral("Directional Vibration Value")), 1, 0);
    g->addWidget(value(QStringLiteral("LblPolarVib"), 1), 1, 1);
    g->addWidget(unit(), 1, 2);
    g->addWidget(value(QStringLiteral("LblPolarAngle")), 1, 3);
    g->addWidget(Text(QStringLiteral("°")), 1, 4);
    g->setColumnStretch(5, 1);
    box->addLayout(g);

    // The spectrum frame gets stretch 1 so the chart takes the page's spare height.
    auto* frame = new QGroupBox(QStringLiteral("Power spectrum"));
    frame->setObjectName(QStringLiteral("FrmSpec"));
    spectrum_ = named(new SpectrumChart, QStringLiteral("GrpSpec"));
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(spectrum_);
    box->addWidget(frame, 1);
}

void ResultsWindow::buildPareto(QVBoxLayout* box)
{
    pareto_ = named(new ParetoChart, QStringLiteral("GrpPareto"));
    copy_ = new QPushButton(QStringLiteral("Cop&y"));
    copy_->setObjectName(QStringLiteral("SSCommand1"));
    copy_->setToolTip(QStringLiteral("Copy to clipboard"));

    auto* circularity = new QHBoxLayout;
    // LblCirV index 3 is the fourth copy of the circularity value.
    circularity->addWidget(value(QStringLiteral("LblCirV"), 3));
    circularity->addWidget(unit());
    auto* side = new QVBoxLayout;
    side->addWidget(Text(QStringLiteral("Circularity Value")));
    side->addLayout(circularity);
    side->addStretch();
    side->addWidget(copy_);
    auto* row = new QHBoxLayout;
    // The chart takes all spare width; the side column keeps the value at the top and the copy
    // button at the bottom.
    row->addWidget(pareto_, 1);
    row->addLayout(side);
    box->addLayout(row, 1);
}

void ResultsWindow::syncTabCaptions()
{
    // Tab captions come only from the hidden type labels, so any change to those labels must be
    // followed by this copy.
    for (int i = 0; i < kResultPages; ++i)
        tabs_->setTabText(i, types_[i]->text());
}

void ResultsWindow::fill(const ResultsView& view)
{
    // A caption whose key is unknown, or whose widget is neither a label nor a group box, is
    // skipped.
    for (const ResultCaption& c : view.captions) {
        QWidget* w = controls_.value(ControlKey(c.control, c.index));
        if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(c.text);
        else if (auto* frame = qobject_cast<QGroupBox*>(w))
            frame->setTitle(c.text);
    }
    syncTabCaptions();
    // Each listed widget is shown or hidden by key; unknown keys are ignored.
    for (const auto& [key, shown] : view.visible) {
        if (QWidget* w = controls_.value(key))
            w->setVisible(shown);
    }
    // Must follow the visibility loop, since it reads the cover state that loop has just set.
    applyScaleCover();
    // Switching the current page off would make the tab bar select another one; the page the
    // user is on stays, as a refill in place never chooses the page. The first filling is no
    // refill: after a failed fit the Pareto page the window opens on is off and empty, and the
    // circle evaluations, which always stand, are shown instead.
    const int current = tabs_->currentIndex();
    for (int i = 0; i < kResultPages; ++i)
        tabs_->setTabEnabled(i, view.pageEnabled[std::size_t(i)]);
    // Worked case: on the first fill with Pareto current and disabled, currentOn and filled_ are
    // both false, so Circularity is chosen; on any later fill the current index is kept.
    const bool currentOn = current >= 0 && current < kResultPages && view.pageEnabled[std::size_t(current)];
    tabs_->setCurrentIndex(currentOn || filled_ ? current : int(ResultPage::Circularity));
    filled_ = true;

    BarChart bars;
    paretoCodes_.clear();
    // Values, labels and codes are pushed in step, so bar i of the chart and paretoCodes_[i]
    // describe the same influence.
    for (const ParetoBar& bar : view.pareto) {
        bars.values.push_back(bar.value);
        bars.labels.push_back(bar.name);
        paretoCodes_.push_back(bar.code);
    }
    bars.axisTitle = view.paretoAxisTitle;
    pareto_->setChart(std::move(bars));

    LineChart line;
    line.points = view.spectrum;
    // The line amplitudes are in µm in either unit system.
    line.yTitle = QStringLiteral("µm");
    // Without hertz the x axis carries no title.
    line.xTitle = view.spectrumInHertz ? QStringLiteral("Hz") : QString();
    spectrum_->setChart(std::move(line));
}

void ResultsWindow::applyScaleCover()
{
    // The cover's own hidden flag decides: while it is shown the vertical row is hidden, otherwise
    // the row is shown.
    const bool covered = !controls_.value(QStringLiteral("PnlHide"))->isHidden();
    for (QWidget* w : scaleRowV_)
        w->setVisible(!covered);
}

ResultPage ResultsWindow::currentPage() const
{
    return ResultPage(tabs_->currentIndex());
}

void ResultsWindow::selectPage(ResultPage page)
{
    const int index = int(page);
    // Out-of-range or disabled pages are ignored, so a request never lands on a switched-off page.
    if (index < 0 || index >= kResultPages || !tabs_->isTabEnabled(index))
        return;
    tabs_->setCurrentIndex(index);
}

int ResultsWindow::helpContext() const
{
    return HelpContextOfPage(currentPage());
}

void ResultsWindow::openParetoBar(int index)
{
    // Ignores a press whose bar index has no stored code.
    if (index < 0 || std::size_t(index) >= paretoCodes_.size())
        return;
    // A fault code with no page leaves the selection as it is.
    if (const auto page = PageOfFaultCode(paretoCodes_[std::size_t(index)]))
        selectPage(*page);
}

void ResultsWindow::copyChart()
{
    // The clipboard pointer is checked before use; the image is rendered at the chart's current
    // size.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(pareto_->image());
}

void ResultsWindow::showHelp()
{
    // The busy cursor lasts for the whole scope, including when the help call throws.
    const BusyCursor busy;
    // The help is an offer: when it cannot open, the window carries on without a message.
    try {
        help().showContext(helpFile_, helpContext());
    } catch (...) {
    }
}

QSize ResultsWindow::sizeHint() const
{
    // Until the constructor sets openingSize_, the base size hint is used.
    return openingSize_.isValid() ? openingSize_ : QWidget::sizeHint();
}

void ResultsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Centred on the first show only, so later shows keep the place the user chose.
    if (!placed_) {
        placed_ = true;
        CenterForm(*this);
    }
    if (!watchingFrame_) {
        // The sub-window is looked for at show time, when the window sits inside it, and connected
        // once, so repeated shows add no second connection.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            watchingFrame_ = true;
            connect(sub, &QMdiSubWindow::aboutToActivate, this, &ResultsWindow::restoreWhenActivated);
        }
    }
}

void ResultsWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The captions of another language come once the switch has translated the window's labels:
    // the window then grows to show every tab whole, as it opens in that language.
    if (event->type() == QEvent::LanguageChange)
        QMetaObject::invokeMethod(this, &ResultsWindow::fitTabs, Qt::QueuedConnection);
    // A top-level window has no sub-window signal, so its own activation triggers the same
    // restore.
    if (event->type() == QEvent::ActivationChange && isWindow() && isActiveWindow())
        restoreWhenActivated();
}

void ResultsWindow::restoreWhenActivated()
{
    // Looked at once the activation has run its course: the client area maximises a child it
    // activates only after announcing it, and changing the state inside the activation would fight it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QWidget* frame = MdiFrameOf(this);
            // Only a maximised frame is brought back to normal size; any other frame is left
            // alone.
            if (frame->isMaximized())
                frame->showNormal();
        },
        Qt::QueuedConnection);
}

} // namespace sarvo::display
