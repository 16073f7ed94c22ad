// A printing component and a printer that record what a print job does with them.
#pragma once

#include "preview/PrintJob.h"

#include <functional>
#include <string>
#include <vector>

namespace preview_tests {

// Keeps the device calls as text in order of arrival, so a test can compare a whole job with one
// list.
class RecordingPrinterDevice final : public preview::TRPBaseDevice {
public:
    std::vector<std::string> events;
    /// Called as the job is handed on, after the device has ended it; may throw.
    std::function<void()> onEndDoc;

    void BeginDoc() override {
        // Title, copies and collation are read at this moment; a copy count set later does not
        // show in the event.
        events.push_back("BeginDoc(" + title_ + ",copies=" + std::to_string(copies_) +
                         ",collate=" + std::to_string(collate_) + ")");
        printing_ = true;
    }
    void EndDoc() override {
        events.push_back("EndDoc");
        // Cleared before the callback runs, so a callback that throws still leaves a device that
        // has ended its document.
        printing_ = false;
        if (onEndDoc) {
            onEndDoc();
        }
    }
    void AbortDoc() override {
        events.push_back("AbortDoc");
        printing_ = false;
    }
    void NextSheet(bool start) override { events.push_back(start ? "Sheet" : "NoSheet"); }
};

/// Records what a job tells its progress; cancels once page `cancelAt` has begun.
class RecordingProgress final : public preview::TPrintProgress {
public:
    std::vector<std::string> events;
    int cancelAt = 0;

    void JobBegun(int pages) override { events.push_back("begun " + std::to_string(pages)); }
    void PageBegins(int k) override {
        events.push_back("page " + std::to_string(k));
        // Cancelling sticks: later pages do not reset it. With the default 0, a job numbering its
        // pages from 1 is not cancelled.
        cancelled_ = cancelled_ || k == cancelAt;
    }
    bool Cancelled() const override { return cancelled_; }
    void JobEnded() override { events.push_back("ended"); }

private:
    bool cancelled_ = false;
};

class FakePrinter final : public preview::TRPPrinterAccess {
public:
    bool noPrinters = false;
    preview::TRPDeviceItem selected{"Office Laser", "", "IP_10.0.0.1"};
    // Runs before the selection is returned, so it can change `selected` or throw in its place.
    std::function<void()> onOpen;
    std::function<bool()> onSetup;
    int setups = 0;
    RecordingPrinterDevice device;

    bool NoPrinters() override { return noPrinters; }
    preview::TRPDeviceItem OpenSelected() override {
        if (onOpen) {
            onOpen();
        }
        return selected;
    }
    bool PrinterSetup() override {
        ++setups;
        // Without a callback the setup counts as declined, though the attempt has been counted.
        return onSetup ? onSetup() : false;
    }
    preview::TRPBaseDevice& Device() override { return device; }
};

class FakeComponent final : public preview::TPrintComponent {
public:
    // The printer is held by reference and must outlive the component.
    explicit FakeComponent(FakePrinter& printer, int pages = 5)
        : printer_(printer)
        , pages_(pages) {}

    /// Pages replayed: "n" when output, "(n)" when skipped.
    std::vector<std::string> played;
    bool running = false;
    bool opens = true;
    bool aborted = false;
    // A count rather than a flag, so that a run released twice can be told from one released once.
    int releases = 0;
    int headerReads = 0;
    int copies = 1;
    std::function<void(int)> onPlay;

    int Copies() const override { return copies; }
    void SetCopies(int n) override {
        // Passes the count on to the device, where BeginDoc records it. Assigning the `copies`
        // field directly leaves the device unchanged.
        copies = n;
        printer_.device.SetCopies(n);
    }
    int PageCount() override { return pages_; }
    void MarkHeaderUnread() override {}
    bool Running() const override { return running; }
    void PrepareRun() override {}
    bool OpenInput() override { return opens; }
    void ReadHeader() override { ++headerReads; }
    void ResetPagePosition() override {}
    std::string Title() const override { return "Claim 4711"; }
    void SetRunning(bool on) override {
        running = on;
        if (on) {
            // Cleared on starting and not on stopping, so an abort during a run can still be read
            // after the run has ended.
            aborted = false;
        }
    }
    bool Aborted() const override { return aborted; }
    void ResetDrawingState() override {}
    void PlayPage(int n, bool skipped) override {
        // Noted before the callback, so a page whose callback throws or aborts is still in the
        // list. Skipped pages reach the callback too.
        played.push_back(skipped ? "(" + std::to_string(n) + ")" : std::to_string(n));
        if (onPlay) {
            onPlay(n);
        }
    }
    void ProcessMessages() override {}
    void ReleaseRun() override { ++releases; }

private:
    FakePrinter& printer_;
    int pages_;
};

} // namespace preview_tests
