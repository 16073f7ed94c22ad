// The check utility's window made for a test: settings in private folders, boxes recorded, the
// connectivity probe answering as the test says, and an HTTPS assignment service on loopback.
#pragma once

#include "claimcheck/Settings.h"
#include "claimcheck/Unit1.h"
#include "platform/core/MessageBox.h"
#include "platform/network/ConnectivityProbe.h"
#include "tests/assignment_api/TestPki.h"
#include "tests/assignment_api/TestServer.h"
#include "tests/platform/tray/QtApp.h"
#include "tests/support/TempDir.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace claimcheck_tests {

class StubProbe final : public platform::ConnectivityProbe {
public:
    bool online = true;
    int calls = 0;
    std::string url; ///< the address of the latest call
    std::function<void()> onCall;

    bool InternetAvailable(const std::string& probeUrl) override {
        ++calls;
        url = probeUrl;
        if (onCall) {
            onCall();
        }
        return online;
    }
};

inline std::string pendingAnswer(int assignments) {
    std::string body;
    for (int i = 0; i < assignments; ++i) {
        body += "<assignment id=\"" + std::to_string(500 + i) +
                "\" type=\"FLOOD\" status=\"WAITING\"/>";
    }
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
           "<GetPendingAssignmentsResponse>" +
           body + "</GetPendingAssignmentsResponse></s:Body></s:Envelope>";
}

class MainFormTest : public tray_tests::QtTest {
protected:
    MainFormTest() { platform::setApplicationTitle("Adjustrack Check Utility"); }

    /// The settings as the shared file (none, one or three arguments) holds them.
    void storeShared(const claimcheck::SettingsFields& fields) const {
        claimcheck::Settings({}, program.path()).SaveSettings(fields);
    }
    void storePerUser(const claimcheck::SettingsFields& fields) const {
        claimcheck::Settings(perUserArguments(), program.path()).SaveSettings(fields);
    }
    std::vector<std::string> perUserArguments() const { return {"Jane", user.path().string()}; }

    claimcheck::TMainForm& create(std::vector<std::string> arguments = {}) {
        auto stub = std::make_unique<StubProbe>();
        probe = stub.get();
        form = std::make_unique<claimcheck::TMainForm>(std::move(arguments), program.path(),
                                                       std::move(stub));
        form->HTTPRIO1.Settings().extraCaFile = pki().caCertificate.string();
        return *form;
    }

    /// An HTTPS service on loopback answering every call with `assignments` pending.
    std::unique_ptr<assignment_testing::TestServer> serve(int assignments) const {
        return serveCanned(200, "text/xml", pendingAnswer(assignments));
    }
    std::unique_ptr<assignment_testing::TestServer> serveCanned(int status, const std::string& type,
                                                                const std::string& body) const {
        return std::make_unique<assignment_testing::TestServer>(
            pki().good, assignment_testing::TestServer::canned(status, type, body));
    }
    /// Made once for all tests: key generation is the slow part.
    static const assignment_testing::TestPki& pki() {
        static const testing_support::TempDir folder;
        static const assignment_testing::TestPki made(folder.path());
        return made;
    }

    testing_support::TempDir program;
    testing_support::TempDir user;
    platform::RecordingMessageBoxService boxes;

private:
    platform::ScopedMessageBoxService useBoxes_{boxes};

protected:
    StubProbe* probe = nullptr;
    // Last, so that the window (which saves at destruction) goes first.
    std::unique_ptr<claimcheck::TMainForm> form;
};

} // namespace claimcheck_tests
