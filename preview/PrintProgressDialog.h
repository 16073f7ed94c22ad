// The progress window of a print job: "Printing page k of n" with a Cancel button, shown over
// the window that prints while a job outputs more than a few pages.
#pragma once

#include "preview/PrintJob.h"

#include <QPointer>
#include <QProgressDialog>
#include <QWidget>

namespace preview {

/// Jobs of up to this many pages run without a progress window.
inline constexpr int kPagesWithoutProgress = 3;

class TPrintProgressDialog final : public TPrintProgress {
public:
    /// The window shows over `owner`.
    explicit TPrintProgressDialog(QWidget* owner);
    ~TPrintProgressDialog() override;
    TPrintProgressDialog(const TPrintProgressDialog&) = delete;
    TPrintProgressDialog& operator=(const TPrintProgressDialog&) = delete;

    void JobBegun(int pages) override;
    void PageBegins(int k) override;
    bool Cancelled() const override;
    void JobEnded() override;

    /// The window while a job shows it; its object name is "PrintProgress".
    QProgressDialog* Window() const { return dialog_; }

private:
    QPointer<QWidget> owner_;
    QPointer<QProgressDialog> dialog_;
    int pages_ = 0;
    bool cancelled_ = false;
};

} // namespace preview
