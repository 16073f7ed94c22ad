// Stand-ins for the page preview control, the printer component and the Output Options dialog
// while their own modules are being written. They keep the calls the window makes and the rules
// the window relies on (zoom clamps and fit modes, page walking, notifications, a preview that
// stays idle when it cannot open its input); the page itself is drawn as blank paper and
// printing reports that no printer is defined.
#pragma once

#include "snapshot/SnapshotInput.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class QScrollArea;

namespace previewer::seam {

class TFilePrinter {
public:
    virtual ~TFilePrinter() = default;

    snapshot::TStreamMode StreamMode() const { return input_.StreamMode(); }
    void SetStreamMode(snapshot::TStreamMode mode) { input_.SetStreamMode(mode); }
    const std::string& FileName() const { return input_.FileName(); }
    void SetFileName(std::string fileName) { input_.SetFileName(std::move(fileName)); }
    void AttachStream(platform::TStream* stream) { input_.AttachStream(stream); }

    const snapshot::TPagePosition& PagePosition() const { return input_.PagePosition(); }
    const snapshot::TSnapshotHeader& SnapshotHeader() const { return input_.SnapshotHeader(); }

    void PrintPages(int first, int last, int copies);
    void PrintAll() { PrintPages(0, 0, 0); }

    bool KeepDialogSettings() const { return keepDialogSettings_; }
    void SetKeepDialogSettings(bool on) { keepDialogSettings_ = on; }

protected:
    snapshot::TSnapshotInput input_;
    bool keepDialogSettings_ = false;
};

class TFilePreview : public TFilePrinter {
public:
    using TNotifyEvent = std::function<void(TFilePreview& sender)>;

    ~TFilePreview() override;

    void SetScrollBox(QScrollArea* box) { scrollBox_ = box; }
    double ZoomFactor() const { return zoom_; }
    void SetZoomFactor(double value);
    void SetShadowDepth(int) {}

    TNotifyEvent OnZoomChange;
    TNotifyEvent OnPageChange;

    /// When the input cannot be opened the engine has shown why and the preview stays idle.
    void BeginPreview();
    void EndPreview();
    bool Previewing() const { return input_.Running(); }
    void ShowPage(std::uint16_t n);
    void RefreshPage() { ShowPage(input_.PagePosition().pageNumber); }
    void ShowNextPage();
    void ShowPreviousPage();
    void IncreaseZoom() { SetZoomFactor(zoom_ + 10); }
    void DecreaseZoom();
    double FitWidthZoom() const;
    double FitPageZoom() const;

private:
    double pagePixelsX() const;
    double pagePixelsY() const;

    QScrollArea* scrollBox_ = nullptr;
    QLabel* picture_ = nullptr;
    double zoom_ = 100;
};

class TReportSystem {};

class TRPSetupForm : public QDialog {
public:
    explicit TRPSetupForm(QWidget* owner);

    TReportSystem* ReportSystem = nullptr;
    TFilePrinter* FilePrinter = nullptr;
    bool RangeMode = false;

    int ShowModal() { return exec(); }
};

} // namespace previewer::seam
