/*
 * Builds the viewer window and joins the page preview, the printer, the settings and the two page
 * views. A document is named, its preview begun, its path noted and its last place restored, in
 * that order. Zoom and page changes come back through the preview's callbacks, which update the
 * fields and the continuous view. The first document waits until the window is on screen, and
 * flags make the start and the closing steps run once.
 */
#include "previewer/Mtprev.h"

#include "devices/RPPrinterDevice.h"
#include "platform/core/Errors.h"
#include "platform/core/IntegerText.h"
#include "platform/widgets/EventHandler.h"
#include "previewer/ContinuousView.h"
#include "previewer/DefaultPrintout.h"
#include "previewer/FileDrop.h"
#include "previewer/PackageExpander.h"
#include "previewer/PageScroller.h"
#include "previewer/ScreenScale.h"
#include "previewer/ToolPictures.h"
#include "previewer/ViewerFeatures.h"
#include "previewer/ViewerSettings.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QCompleter>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace previewer {

namespace {

/// The client width the bars are laid out for; right-anchored controls keep their distance to
/// the right edge from it.
constexpr int kDesignWidth = 630;
// The two bars and the page box's least height add up to it: 44 + 32 + 315 = 391.
constexpr int kDesignHeight = 391;

/// A bar whose children may keep their distance to its right edge, or stretch with it.
class TAnchoredPanel final : public QFrame {
public:
    explicit TAnchoredPanel(QWidget* parent)
        : QFrame(parent) {}

    // The child keeps its width and moves with the right edge; with stretchRight it keeps its left
    // edge and changes its width instead.
    void anchorRight(QWidget* child) { anchors_.push_back({child, false}); }
    void stretchRight(QWidget* child) { anchors_.push_back({child, true}); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QFrame::resizeEvent(event);
        for (Anchor& anchor : anchors_) {
            QRect g = anchor.designGeometry;
            // The child's place is read at the first resize, so it must stand at its design
            // position by then. Later resizes start from that stored place, so shifts do not add
            // up.
            if (!anchor.measured) {
                anchor.designGeometry = g = anchor.child->geometry();
                anchor.measured = true;
            }
            // At a width of 800 the shift is 170: a button designed at left 571 moves to 741, and
            // a label 287 wide grows to 457. In a bar narrower than the design the shift is
            // negative, hence the floor of 0 for a stretched width.
            const int shift = width() - kDesignWidth;
            if (anchor.stretch) {
                g.setWidth(std::max(0, g.width() + shift));
            } else {
                g.moveLeft(g.left() + shift);
            }
            anchor.child->setGeometry(g);
        }
    }

private:
    struct Anchor {
        Anchor(QWidget* c, bool s)
            : child(c)
            , stretch(s) {}
        QWidget* child;
        bool stretch;
        bool measured = false;
        // Holds a usable value once `measured` is set.
        QRect designGeometry;
    };
    std::vector<Anchor> anchors_;
};

QFont pixelFont(const char* family, int pixels) {
    QFont font(QString::fromLatin1(family));
    // Sized in pixels rather than points, because the controls around the text have fixed pixel
    // sizes too.
    font.setPixelSize(pixels);
    return font;
}

std::string_view withoutLeadingSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    return text;
}

/// A decimal number with a point, an optional sign and exponent, blanks allowed before it and
/// nothing after it.
std::optional<double> parseDecimal(const QString& text) {
    const std::string bytes = text.toStdString();
    std::string_view rest = withoutLeadingSpaces(bytes);
    bool negative = false;
    // from_chars takes no leading plus, so the sign is read here. A second sign, as in "+-5", then
    // fails the digit check below.
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    // from_chars would also take "inf" and "nan", which are no numbers to a user.
    if (rest.empty() ||
        !(std::isdigit(static_cast<unsigned char>(rest.front())) != 0 || rest.front() == '.')) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, failure] =
        std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    // " -1.5e1" gives -15, while "12x" is refused because reading stops before the end. A number
    // out of range is refused as well.
    if (failure != std::errc() || end != rest.data() + rest.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

bool isPackagePath(const QString& path) {
    return path.right(4).toUpper() == u".VPZ";
}

/// Moves a scroll bar back by `amount`, not below 0.
void scrollBack(QScrollBar& bar, int amount) {
    bar.setValue(std::max(0, bar.value() - amount));
}

/// Moves a scroll bar on by `amount`; reaching the range stops one short of it (the bar then
/// keeps the last position it can take).
void scrollOn(QScrollBar& bar, int amount) {
    const int range = bar.maximum() + bar.pageStep();
    // With a maximum of 500 and a page step of 300 the range is 800. From 480, moving on by 300
    // asks for 780, and the bar settles at 500.
    int position = bar.value() + amount;
    if (position >= range) {
        position = range - 1;
    }
    bar.setValue(position);
}

} // namespace

TForm_MTPrev::TForm_MTPrev(QStringList arguments, QWidget* parent)
    : QWidget(parent)
    , Printer(preview::SharedPrinterDevice())
    , FilePrinter1(&Printer)
    , arguments_(std::move(arguments)) {
    // Comes first: the preview, the scroller, the file drop and the continuous view all take
    // controls that are made here.
    createControls();
    FilePreview1.SetStreamMode(snapshot::smFile);
    FilePreview1.SetScrollBox(ScrollBox1);
    // The starting zoom is set before OnZoomChange is attached, so it does not run the handler,
    // which would refresh a page. It agrees with the "100" the zoom field starts with.
    FilePreview1.SetZoomFactor(100);
    FilePreview1.SetShadowDepth(0);
    FilePreview1.OnZoomChange = [this](TFilePreview&) {
        FilePreview1ZoomChange();
    };
    FilePreview1.OnPageChange = [this](TFilePreview&) {
        FilePreview1PageChange();
    };
    FilePrinter1.SetStreamMode(snapshot::smTempFile);
    FilePrinter1.Component().Progress = &PrintProgress;
    PageScroller = new TPageScroller(FilePreview1, *ScrollBox1, *this);
    FileDrop = new TFileDrop(*this, [this](const QString& path) {
        platform::runEventHandler([this, &path] { OpenDocument(path); });
    });
    // A line edit takes drops itself, so the two fields are watched besides the window.
    FileDrop->watch(*ZoomEdit);
    FileDrop->watch(*PageEdit);
    ScreenScale = new TScreenScale(*this, FilePreview1, font());
    ContinuousView = new TContinuousView(FilePreview1, *ScrollBox1);

    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setDefaultSuffix(QStringLiteral("VFP"));
    // Qt's own dialog matches the filter's patterns without regard to case, as the snapshots'
    // upper-case extensions need on a case-sensitive file system.
    OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
    // A name typed and confirmed with Enter leaves the name field's completion list up; it
    // closes with the dialog.
    QObject::connect(OpenDialog1, &QDialog::finished, this, [this] {
        for (QCompleter* completer : OpenDialog1->findChildren<QCompleter*>()) {
            if (QAbstractItemView* list = completer->popup()) {
                list->hide();
            }
        }
    });

    Timer_Exit.setInterval(10);
    QObject::connect(&Timer_Exit, &QTimer::timeout, this,
                     [this] { platform::runEventHandler([this] { Timer_ExitTimer(); }); });

    // The settings come after ContinuousView, since both the option callback and the first reading
    // of the option below switch that view.
    Settings = std::make_unique<TViewerSettings>(TViewerSettings::DefaultPath());
    Features = std::make_unique<TViewerFeatures>(*this);
    Settings->onOptionChanged([this](const QString& key) {
        if (key == QLatin1String(kContinuousPagesKey)) {
            setContinuousPages(Settings->option(key));
        }
    });
    setContinuousPages(Settings->option(QString::fromLatin1(kContinuousPagesKey)));
    platform::runEventHandler([this] { FormCreate(); });
}

TForm_MTPrev::~TForm_MTPrev() {
    // Covers a window destroyed without a close event. It runs in the destructor's body, while the
    // members FormClose uses still exist.
    if (!closed_) {
        platform::runEventHandler([this] { FormClose(); });
    }
}

void TForm_MTPrev::createControls() {
    setWindowTitle(QString::fromLatin1(kBaseCaption));
    setFont(pixelFont("MS Sans Serif", 11));
    // The tool bar must be made before the information bar, which puts the tool buttons into its
    // Tab order.
    createToolBar();
    createInformationBar();

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setMinimumSize(630, 315);
    ScrollBox1->setWidgetResizable(false);
    // The page scrolls from the window's keys; the box itself never takes the focus from the
    // fields.
    ScrollBox1->setFocusPolicy(Qt::NoFocus);
    ScrollBox1->horizontalScrollBar()->setSingleStep(8);
    ScrollBox1->verticalScrollBar()->setSingleStep(8);
    // eventFilter needs this box's resize events to renew a page fit.
    ScrollBox1->installEventFilter(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(Panel3);
    column->addWidget(Panel2);
    // The stretch factor gives the page box all the height the two fixed bars leave.
    column->addWidget(ScrollBox1, 1);

    resize(kDesignWidth, kDesignHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TForm_MTPrev::createToolBar() {
    auto* bar = new TAnchoredPanel(this);
    Panel3 = bar;
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(44);
    Panel3->setFrameShape(QFrame::Panel);
    Panel3->setFrameShadow(QFrame::Raised);
    Panel3->setGeometry(0, 0, kDesignWidth, 44);

    struct Button {
        // Points at the form's own button member, so that the loop below can fill it in.
        QToolButton** field;
        const char* name;
        const char* caption;
        const char* hint;
        ToolPicture picture;
        int left;
    };
    // Done starts at 630 - 6 - 53 = 571, which leaves 6 pixels to its right at the design width.
    const Button buttons[] = {
        {&SpeedButton1, "SpeedButton1", "Open", "Open File", ToolPicture::Open, 6},
        {&SBZoomIn, "SBZoomIn", "Zoom In", "Zoom In", ToolPicture::ZoomIn, 61},
        {&SBZoomOut, "SBZoomOut", "Zoom Out", "Zoom Out", ToolPicture::ZoomOut, 117},
        {&SBZoomPageWidth, "SBZoomPageWidth", "Pg Width", "Zoom Page Width", ToolPicture::PageWidth,
         172},
        {&SBZoomPage, "SBZoomPage", "Whole Pg", "Zoom Whole Page", ToolPicture::WholePage, 228},
        {&SBPrevPage, "SBPrevPage", "Prev Pg", "Prev Page", ToolPicture::PrevPage, 283},
        {&SBNextPage, "SBNextPage", "Next Pg", "Next Page", ToolPicture::NextPage, 339},
        {&SBPrint, "SBPrint", "Print", "Print", ToolPicture::Print, 394},
        {&SB_ALDone, "SB_ALDone", "Done", "Accept Changes and Close", ToolPicture::Done,
         kDesignWidth - 6 - 53},
    };
    const QFont captionFont = pixelFont("Arial", 9);
    for (const Button& b : buttons) {
        auto* button = new QToolButton(Panel3);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setText(QString::fromLatin1(b.caption));
        button->setToolTip(QString::fromLatin1(b.hint));
        button->setIcon(toolPicture(b.picture));
        button->setIconSize(QSize(20, 20));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        // Reachable by Tab, but a click leaves the keyboard where it was.
        button->setFocusPolicy(Qt::TabFocus);
        button->setFont(captionFont);
        button->setGeometry(b.left, 4, 53, 35);
        // Without a document there is nothing to zoom, turn or print. Open and Done are enabled
        // again after the loop, the others by EnableControls.
        button->setEnabled(false);
        *b.field = button;
    }
    SpeedButton1->setEnabled(true);
    SB_ALDone->setEnabled(true);
    QPalette black = SB_ALDone->palette();
    black.setColor(QPalette::ButtonText, Qt::black);
    SB_ALDone->setPalette(black);
    bar->anchorRight(SB_ALDone);

    // Naming the form as the connection's context ends the connection with the form, so the
    // captured `this` is not used after it. Each action runs inside runEventHandler.
    const auto handle = [this](QToolButton* button, auto action) {
        QObject::connect(button, &QToolButton::clicked, this,
                         [action] { platform::runEventHandler(action); });
    };
    handle(SpeedButton1, [this] { SpeedButton1Click(); });
    handle(SBZoomIn, [this] { FilePreview1.IncreaseZoom(); });
    handle(SBZoomOut, [this] { FilePreview1.DecreaseZoom(); });
    // The fits need a page; without one (after a failed Open) the buttons do nothing.
    handle(SBZoomPageWidth, [this] { ZoomToFit(TZoomFit::zfPageWidth); });
    handle(SBZoomPage, [this] { ZoomToFit(TZoomFit::zfWholePage); });
    handle(SBPrevPage, [this] { FilePreview1.ShowPreviousPage(); });
    handle(SBNextPage, [this] { FilePreview1.ShowNextPage(); });
    handle(SBPrint, [this] { SBPrintClick(); });
    handle(SB_ALDone, [this] { SB_ALDoneClick(); });
}

void TForm_MTPrev::createInformationBar() {
    auto* bar = new TAnchoredPanel(this);
    Panel2 = bar;
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(32);
    Panel2->setFrameShape(QFrame::Panel);
    Panel2->setFrameShadow(QFrame::Raised);
    Panel2->setGeometry(0, 44, kDesignWidth, 32);

    const auto label = [this](const char* name, const char* caption, int left, int width) {
        auto* l = new QLabel(QString::fromLatin1(caption), Panel2);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(left, 8, width, 16);
        return l;
    };
    const auto field = [this](const char* name, const char* text, int left, int width) {
        auto* edit = new QLineEdit(QString::fromLatin1(text), Panel2);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setGeometry(left, 5, width, 21);
        // Sends the field's keys and loss of focus through eventFilter, which applies what was
        // typed.
        edit->installEventFilter(this);
        return edit;
    };
    Label_FileName = label("Label_FileName", "File Name :", 10, 287);
    Label1 = label("Label1", "Zoom %", 303, 48);
    ZoomEdit = field("ZoomEdit", "100", 354, 57);
    Label2 = label("Label2", "Page #", 420, 44);
    PageEdit = field("PageEdit", "0", 466, 49);
    PageLabel = label("PageLabel", "Page 1 of 1", 525, 100);

    // The file name takes the extra width and the others move along. In a window 100 pixels wider
    // the name is 387 wide and "Zoom %" starts at 403.
    bar->stretchRight(Label_FileName);
    for (QWidget* child : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(ZoomEdit),
                           static_cast<QWidget*>(Label2), static_cast<QWidget*>(PageEdit),
                           static_cast<QWidget*>(PageLabel)}) {
        bar->anchorRight(child);
    }
    // The tool bar's buttons in their order, then the fields.
    QWidget* previous = nullptr;
    for (QWidget* next : {static_cast<QWidget*>(SpeedButton1), static_cast<QWidget*>(SBZoomIn),
                          static_cast<QWidget*>(SBZoomOut), static_cast<QWidget*>(SBZoomPageWidth),
                          static_cast<QWidget*>(SBZoomPage), static_cast<QWidget*>(SBPrevPage),
                          static_cast<QWidget*>(SBNextPage), static_cast<QWidget*>(SBPrint),
                          static_cast<QWidget*>(SB_ALDone), static_cast<QWidget*>(PageEdit),
                          static_cast<QWidget*>(ZoomEdit)}) {
        // setTabOrder links two widgets at a time, so the chain is built pair by pair. The page
        // field comes before the zoom field although it stands to its right.
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, next);
        }
        previous = next;
    }
    // Disabling the bar also disables the fields in it, until EnableControls turns it on.
    Panel2->setEnabled(false);
}

void TForm_MTPrev::FormCreate() {
    DefaultPrintout = BuildDefaultPrintout();
}

// Shows the built-in printout when no argument was given, else the file named first. A path that
// does not exist, is a folder or cannot be previewed ends the method early, with DocumentShown
// false and the page controls still off.
void TForm_MTPrev::FormShow() {
    setWindowTitle(QString::fromLatin1(kBaseCaption) + u' ' + QString::fromLatin1(kVersionText));
    OpenDialog1->setNameFilter(QString::fromLatin1(kOpenFilter));
    DocumentShown = false;

    if (arguments_.isEmpty()) {
        FilePreview1.SetStreamMode(snapshot::smUser);
        FilePreview1.AttachStream(DefaultPrintout.get());
        if (!beginPreview()) {
            return;
        }
        DocumentShown = true;
        EnableControls();
        return;
    }

    const QString& path = arguments_.front();
    const QFileInfo file(path);
    if (!file.exists() || file.isDir()) {
        return;
    }
    if (!nameDocument(path)) {
        return;
    }
    // From here on an empty DefaultPrintout tells SBPrintClick to print the file instead of the
    // built-in stream.
    releaseDefaultPrintout();
    if (!beginPreview()) {
        return;
    }
    Label_FileName->setText(path);
    DocumentShown = true;
    EnableControls();

    // A second argument of "-p" in either case prints the document and then closes the window. The
    // timer lets FormShow return before the closing starts. As documentBegun is not reached, the
    // file enters neither the recent list nor the remembered places.
    if (arguments_.size() >= 2 && arguments_[1].toUpper() == u"-P") {
        FilePrinter1.SetFileName(FilePreview1.FileName());
        FilePrinter1.PrintPages(0, 0, 1);
        Timer_Exit.start();
        return;
    }
    // Must come before restorePlace, which looks the place up by the path noted here.
    documentBegun(path);
    setWindowState(windowState() | Qt::WindowMaximized);
    if (!restorePlace()) {
        ZoomToFit(TZoomFit::zfPageWidth);
    }
    // Set last, because every zoom change above clears it. It asks for one more fit when the
    // maximized size arrives; a restored plain zoom leaves it off.
    refitOnResize_ = zoomFit_ != TZoomFit::zfNone;
}

// Tells the preview which file to read. A package is expanded first and the preview gets the path
// of the snapshot from it; false means that the expansion failed and the preview keeps its former
// name.
bool TForm_MTPrev::nameDocument(const QString& path) {
    if (isPackagePath(path)) {
        if (!ExpandPackage(path.toStdString())) {
            return false;
        }
        FilePreview1.SetFileName(SnapshotPathForPackage(path.toStdString()));
    } else {
        FilePreview1.SetFileName(path.toStdString());
    }
    return true;
}

bool TForm_MTPrev::beginPreview() {
    FilePreview1.BeginPreview();
    // A file that cannot be opened fails out of BeginPreview to the handler that shows it.
    if (FilePreview1.Previewing()) {
        // The views hear of a document once it is really being previewed, so a failed start does
        // not reach them.
        ContinuousView->documentOpened();
        Features->DocumentOpened();
    }
    return FilePreview1.Previewing();
}

void TForm_MTPrev::documentBegun(const QString& path) {
    // Made absolute so that it still names the same file if the working directory changes. For a
    // package this is the package's own path, not that of the expanded snapshot.
    documentPath_ = QFileInfo(path).absoluteFilePath();
    // The list is a convenience: a settings file that cannot be written costs it, not the
    // document.
    try {
        Settings->addRecentFile(documentPath_);
    } catch (const platform::Exception&) {
    }
}

// Has to run before EndPreview and before documentPath_ is cleared, since without a running
// preview or a path it stores nothing. The built-in printout has no path and so leaves no place.
void TForm_MTPrev::rememberPlace() {
    if (documentPath_.isEmpty() || !FilePreview1.Previewing() ||
        !Settings->option(QString::fromLatin1(kReopenAtLastPage))) {
        return;
    }
    const std::optional<TFileIdentity> identity = TFileIdentity::Of(documentPath_);
    if (!identity) {
        return;
    }
    TViewerPlace place;
    place.page = FilePreview1.PagePosition().pageNumber;
    // A fit is stored as a fit, not as the percentage it came to, so that it is worked out anew
    // for the window size at the next opening.
    switch (zoomFit_) {
    case TZoomFit::zfPageWidth:
        place.zoom = kZoomPageWidth;
        break;
    case TZoomFit::zfWholePage:
        place.zoom = kZoomWholePage;
        break;
    case TZoomFit::zfNone:
        place.zoom = FilePreview1.ZoomFactor();
        break;
    }
    try {
        Settings->rememberPlace(*identity, place);
    } catch (const platform::Exception&) {
        // As with the recent files: the place is lost, the document is not.
    }
}

// Returns false when the option is off, the file cannot be identified or no place is stored.
// FormShow then falls back to the page width, while OpenDocument adds no fit of its own.
bool TForm_MTPrev::restorePlace() {
    if (documentPath_.isEmpty() || !FilePreview1.Previewing() ||
        !Settings->option(QString::fromLatin1(kReopenAtLastPage))) {
        return false;
    }
    const std::optional<TFileIdentity> identity = TFileIdentity::Of(documentPath_);
    const std::optional<TViewerPlace> place = identity ? Settings->place(*identity) : std::nullopt;
    if (!place) {
        return false;
    }
    applyZoom(place->zoom);
    FilePreview1.ShowPage(static_cast<std::uint16_t>(place->page));
    return true;
}

// Reads negative values as fits and the rest as percentages: -2 gives the page width, -1 the whole
// page and 75 a zoom of 75. The limit of -1.9 spares an exact comparison of floating-point
// numbers.
void TForm_MTPrev::applyZoom(double zoom) {
    if (zoom <= -1.9) {
        ZoomToFit(TZoomFit::zfPageWidth);
    } else if (zoom < 0) {
        ZoomToFit(TZoomFit::zfWholePage);
    } else {
        FilePreview1.SetZoomFactor(zoom);
    }
}

void TForm_MTPrev::ZoomToFit(TZoomFit fit) {
    // The fits need a page; without one (after a failed Open) they do nothing.
    if (fit == TZoomFit::zfNone || !FilePreview1.Previewing()) {
        return;
    }
    FilePreview1.SetZoomFactor(fit == TZoomFit::zfPageWidth ? FilePreview1.FitWidthZoom()
                                                            : FilePreview1.FitPageZoom());
    // After the zoom change, which forgets any fit.
    zoomFit_ = fit;
}

void TForm_MTPrev::ScrollScreen(bool down) {
    if (ContinuousPages()) {
        // The pages stand one below the other: a screen is a screen of the document.
        QScrollBar& bar = *ContinuousView->verticalScrollBar();
        const int screen = ContinuousView->viewport()->height();
        // The bar keeps the value in its range: at 500 with a view 600 high, a screen back asks
        // for -100 and ends at 0.
        bar.setValue(bar.value() + (down ? screen : -screen));
        return;
    }
    PageScroller->scrollScreen(down);
}

// Frees the built-in printout, which the form owns while the preview and the printer are handed a
// plain pointer. Callers must have ended a preview of it first; the printer is detached here.
void TForm_MTPrev::releaseDefaultPrintout() {
    if (!DefaultPrintout) {
        return;
    }
    // The printer may still hold the stream from a dialog that was cancelled.
    if (FilePrinter1.StreamMode() == snapshot::smUser) {
        FilePrinter1.AttachStream(nullptr);
    }
    DefaultPrintout.reset();
}

void TForm_MTPrev::EnableControls() {
    Panel2->setEnabled(true);
    for (QToolButton* button :
         {SBZoomIn, SBZoomOut, SBZoomPageWidth, SBZoomPage, SBPrevPage, SBNextPage, SBPrint}) {
        button->setEnabled(true);
    }
}

void TForm_MTPrev::setContinuousPages(bool on) {
    ContinuousView->setActive(on);
}

bool TForm_MTPrev::ContinuousPages() const {
    return ContinuousView->active();
}

QAbstractScrollArea& TForm_MTPrev::PageView() const {
    if (ContinuousView->active()) {
        return *ContinuousView;
    }
    return *ScrollBox1;
}

// The page number matters in continuous pages alone, where each page has its own layer. Otherwise
// the one picture is returned whatever `page` says.
QWidget* TForm_MTPrev::PagePicture(int page) const {
    if (ContinuousView->active()) {
        return ContinuousView->pageLayer(page);
    }
    return FilePreview1.Picture();
}

void TForm_MTPrev::FocusPage() {
    setFocus(Qt::OtherFocusReason);
}

void TForm_MTPrev::SpeedButton1Click() {
    if (!documentPath_.isEmpty()) {
        // The dialog opens in the folder of the document on display. With none, its directory is
        // left as it was.
        OpenDialog1->setDirectory(QFileInfo(documentPath_).absolutePath());
    }
    if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty()) {
        return;
    }
    OpenDocument(OpenDialog1->selectedFiles().front());
}

// Serves both the Open dialog and dropped files. The old document is closed before the new one is
// tried, so a failure does not bring the old one back.
void TForm_MTPrev::OpenDocument(const QString& path) {
    Label_FileName->setText(QStringLiteral("File Name : ") + path);
    if (DocumentShown) {
        // The place is taken while the old preview still runs and its path is still known.
        rememberPlace();
        FilePreview1.EndPreview();
    }
    // Cleared before the attempt, so that after a failed opening no place is stored under the
    // former document's path.
    documentPath_.clear();
    // The built-in printout may have left the preview in user stream mode, in which FormShow
    // attached a stream instead of a file.
    FilePreview1.SetStreamMode(snapshot::smFile);
    releaseDefaultPrintout();
    if (!nameDocument(path) || !beginPreview()) {
        return;
    }
    DocumentShown = true;
    EnableControls();
    documentBegun(path);
    restorePlace();
}

void TForm_MTPrev::SBPrintClick() {
    if (DefaultPrintout) {
        FilePrinter1.SetStreamMode(snapshot::smUser);
        // The preview reads from the same stream, so its position can be anywhere; the printer has
        // to start at the beginning.
        DefaultPrintout->seek(0);
        FilePrinter1.AttachStream(DefaultPrintout.get());
    } else {
        // Drops a stream left from printing the built-in page before the printer is pointed at the
        // file.
        FilePrinter1.AttachStream(nullptr);
        FilePrinter1.SetFileName(FilePreview1.FileName());
        FilePrinter1.SetStreamMode(snapshot::smFile);
    }
    int result = QDialog::Rejected;
    {
        // The inner block destroys the setup dialog before PrintAll starts; only its result
        // outlives it.
        TRPSetupForm dialog(this);
        dialog.ReportSystem = &ReportSystem1;
        dialog.FilePrinter = &FilePrinter1.Component();
        dialog.Printer = FilePrinter1.Printer();
        dialog.RangeMode = true;
        result = dialog.ShowModal();
        // Set whether the dialog was accepted or cancelled.
        FilePrinter1.SetKeepDialogSettings(true);
    }
    if (result == QDialog::Accepted) {
        FilePrinter1.PrintAll();
    }
}

// Ends the preview and closes the window. FormClose follows through closeEvent and repeats the
// first two steps only if a preview is still running.
void TForm_MTPrev::SB_ALDoneClick() {
    if (DocumentShown) {
        rememberPlace();
        FilePreview1.EndPreview();
    }
    close();
}

void TForm_MTPrev::Timer_ExitTimer() {
    // The timer repeats every 10 ms, so it is stopped before closing, which could otherwise be
    // asked for again.
    Timer_Exit.stop();
    SB_ALDoneClick();
}

void TForm_MTPrev::FormClose() {
    // Set before anything that could fail, so that closeEvent and the destructor do not run the
    // closing steps a second time.
    closed_ = true;
    Timer_Exit.stop();
    if (FilePreview1.Previewing()) {
        rememberPlace();
        FilePreview1.EndPreview();
    }
    // The preview lets go of its stream before the printout behind it is freed.
    FilePreview1.AttachStream(nullptr);
    releaseDefaultPrintout();
}

// Applies the typed zoom. Text that is no number changes nothing, and a value equal to the present
// zoom is skipped to spare a redraw. Typing 75 at a zoom of 100 sets 75, and the zoom callback
// then rewrites the field as "75.0".
void TForm_MTPrev::ZoomEditExit() {
    const std::optional<double> value = parseDecimal(ZoomEdit->text());
    // A negative value asks for a fit, which needs a page.
    if (value && *value < 0 && !FilePreview1.Previewing()) {
        return;
    }
    if (value && *value < 0) {
        // The same fit as the preview makes of it, remembered as one.
        applyZoom(*value);
    } else if (value && *value != FilePreview1.ZoomFactor()) {
        FilePreview1.SetZoomFactor(*value);
    }
}

void TForm_MTPrev::PageEditExit() {
    const std::optional<int> value = platform::tryStrToInt(PageEdit->text().toStdString());
    // Text that is no whole number, or the number of the page on display, leaves the page alone.
    if (value && *value != FilePreview1.PagePosition().pageNumber) {
        // Page numbers travel as 16-bit values.
        FilePreview1.ShowPage(static_cast<std::uint16_t>(*value));
    }
}

void TForm_MTPrev::FilePreview1ZoomChange() {
    // Any zoom change counts as a plain zoom at first, whatever caused it. Code that makes a fit
    // must therefore set zoomFit_ and refitOnResize_ after the change.
    refitOnResize_ = false;
    zoomFit_ = TZoomFit::zfNone;
    // One decimal is shown, so 87.46 reads "87.5".
    ZoomEdit->setText(QString::number(FilePreview1.ZoomFactor(), 'f', 1).left(10));
    FilePreview1.RefreshPage();
}

void TForm_MTPrev::FilePreview1PageChange() {
    const int page = FilePreview1.PagePosition().pageNumber;
    PageEdit->setText(QString::number(page));
    PageLabel->setText(
        QStringLiteral("Page %1 of %2").arg(page).arg(FilePreview1.SnapshotHeader().pageCount));
    // Page changes from the buttons, the page field and a restored place arrive here alike, which
    // keeps the continuous view in step.
    ContinuousView->pageShown();
}

// Scrolls the page for the navigation keys, whether they come from the window or from one of the
// fields. The first switch decides whether key and modifiers fit, the second scrolls. False leaves
// the key to its usual receiver.
bool TForm_MTPrev::ZoomEditKeyDown(const QKeyEvent& key) {
    // The shift state counts as a whole: a mouse button held makes it another state.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        return false;
    }
    // Keys on the numeric pad carry an extra modifier, which would otherwise make them fail the
    // exact comparisons below.
    const Qt::KeyboardModifiers shift = key.modifiers() & ~Qt::KeypadModifier;
    const bool plain = shift == Qt::NoModifier;
    const bool ctrl = shift == Qt::ControlModifier;
    const bool ctrlShift = shift == (Qt::ControlModifier | Qt::ShiftModifier);
    // In continuous pages the same keys move through the whole document.
    QAbstractScrollArea& view = PageView();
    QScrollBar& vertical = *view.verticalScrollBar();
    QScrollBar& horizontal = *view.horizontalScrollBar();

    switch (key.key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Shift is refused here, so Shift+Home and Shift+End still select text in a field.
        if (!plain && !ctrl) {
            return false;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Plain Left and Right are left to the caret in a field. Ctrl moves by a single step,
        // Ctrl+Shift by the view's width.
        if (!ctrl && !ctrlShift) {
            return false;
        }
        break;
    default:
        return false;
    }

    switch (key.key()) {
    case Qt::Key_PageUp:
        scrollBack(vertical, view.height());
        break;
    case Qt::Key_PageDown:
        scrollOn(vertical, view.height());
        break;
    case Qt::Key_End:
        // Asks for the last position of the whole range; the bar cuts it down to its maximum.
        vertical.setValue(vertical.maximum() + vertical.pageStep() - 1);
        break;
    case Qt::Key_Home:
        vertical.setValue(0);
        break;
    case Qt::Key_Up:
        scrollBack(vertical, vertical.singleStep());
        break;
    case Qt::Key_Down:
        scrollOn(vertical, vertical.singleStep());
        break;
    case Qt::Key_Left:
        scrollBack(horizontal, ctrl ? horizontal.singleStep() : view.width());
        break;
    case Qt::Key_Right:
        scrollOn(horizontal, ctrl ? horizontal.singleStep() : view.width());
        break;
    default:
        break;
    }
    return true;
}

// Watches the native window for its first exposure, the two fields for keys and loss of focus, and
// the page box for resizing. Returning true keeps an event from its receiver.
bool TForm_MTPrev::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose && !formShowRun_ &&
        windowHandle()->isExposed()) {
        // After this event the window has painted; FormShow follows.
        QMetaObject::invokeMethod(
            this, [this] { runFormShow(); }, Qt::QueuedConnection);
        return false;
    }
    const bool zoomField = watched == ZoomEdit;
    if (zoomField || watched == PageEdit) {
        const auto leave = [this, zoomField] {
            platform::runEventHandler([this, zoomField] {
                if (zoomField) {
                    ZoomEditExit();
                } else {
                    PageEditExit();
                }
            });
        };
        if (event->type() == QEvent::KeyPress) {
            const auto& key = static_cast<const QKeyEvent&>(*event);
            bool handled = false;
            platform::runEventHandler([&] { handled = ZoomEditKeyDown(key); });
            // The scrolling keys come before the field's own editing, so a plain Home in a field
            // moves the page and not the caret.
            if (handled) {
                return true;
            }
            if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
                !(key.modifiers() & Qt::ControlModifier)) {
                // Enter applies the value and the field keeps the focus.
                leave();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Another window coming to the front (a message box) is no leaving of the field.
            const auto reason = static_cast<const QFocusEvent&>(*event).reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                leave();
            }
        }
    } else if (watched == ScrollBox1 && event->type() == QEvent::Resize &&
               zoomFit_ != TZoomFit::zfNone && FilePreview1.Previewing()) {
        const bool maximizing = refitOnResize_ && isMaximized();
        // A fit is renewed once after the window was maximized at the start, and on other resizes
        // when the option asks for it.
        if (maximizing || Settings->option(QString::fromLatin1(kKeepFitOnResize))) {
            refitOnResize_ = false;
            // The fit is passed by value: the zoom change inside ZoomToFit resets zoomFit_, and
            // the copy is what puts it back.
            platform::runEventHandler([this] { ZoomToFit(zoomFit_); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm_MTPrev::keyPressEvent(QKeyEvent* event) {
    bool handled = false;
    // The navigation keys are tried first, then Space and Backspace. A key that neither takes goes
    // on to QWidget.
    platform::runEventHandler([&] { handled = ZoomEditKeyDown(*event) || screenKey(*event); });
    if (handled) {
        event->accept();
    } else {
        QWidget::keyPressEvent(event);
    }
}

// Space moves a screen on, Shift+Space and Backspace a screen back. It is called from the window's
// key handler and not from the fields' filter, so these keys still edit text there.
bool TForm_MTPrev::screenKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers shift = key.modifiers() & ~Qt::KeypadModifier;
    if (!FilePreview1.Previewing() || QGuiApplication::mouseButtons() != Qt::NoButton) {
        return false;
    }
    if (key.key() == Qt::Key_Space && (shift == Qt::NoModifier || shift == Qt::ShiftModifier)) {
        ScrollScreen(shift == Qt::NoModifier);
        return true;
    }
    if (key.key() == Qt::Key_Backspace && shift == Qt::NoModifier) {
        ScrollScreen(false);
        return true;
    }
    return false;
}

void TForm_MTPrev::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing the window again after it was hidden must not load the document a second time.
    if (shownOnce_) {
        return;
    }
    shownOnce_ = true;
    // The keyboard starts at the page, not at the first button of the Tab order, so that Space
    // scrolls.
    FocusPage();
    // FormShow may end in a message box, which belongs over the window: it runs once the
    // window is on screen and has drawn itself. A window that the window system never shows
    // (started minimized) still gets its document after a moment.
    if (QWindow* window = windowHandle()) {
        window->installEventFilter(this);
    }
    // Runs beside the exposure filter; whichever comes first does the work and runFormShow ignores
    // the other.
    QTimer::singleShot(kFormShowFallbackMs, this, [this] { runFormShow(); });
}

void TForm_MTPrev::runFormShow() {
    if (formShowRun_) {
        return;
    }
    // Set before FormShow runs, because a message box there keeps events going, and the fallback
    // timer could then start it again.
    formShowRun_ = true;
    if (QWindow* window = windowHandle()) {
        window->removeEventFilter(this);
    }
    platform::runEventHandler([this] { FormShow(); });
}

void TForm_MTPrev::closeEvent(QCloseEvent* event) {
    // After the event is accepted the window closes even if FormClose met an error inside the
    // handler.
    if (!closed_) {
        platform::runEventHandler([this] { FormClose(); });
    }
    event->accept();
}

} // namespace previewer
