// The poll cycle against an HTTPS assignment service on loopback: what is sent, the tray states
// and texts, the timers, and every way a cycle ends early.
#include "BuildConstants.h"
#include "claimcheck/Crypt32.h"
#include "platform/ini/IniFile.h"
#include "platform/widgets/BusyCursor.h"
#include "tests/claimcheck/MainFormFixture.h"

#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

namespace {

using assignment_testing::TestServer;
using claimcheck::SettingsFields;
using claimcheck::TMainForm;
using platform::MessageBoxRequest;
using platform::MessageButtons;
using platform::MessageKind;

const QString StartHint = QString::fromLatin1(claimcheck::kStartHint);
const QString IdleHint = QString::fromLatin1(claimcheck::kIdleHint);

// Answers 401 with a Basic challenge until the request carries the credentials given, then the
// pending answer; remembers the user:password pairs it was offered.
TestServer::Handler requiringLogin(const std::string& user, const std::string& password,
                                   int assignments, std::vector<std::string>* offered) {
    // Basic authentication sends "user:password" in base64 after the word "Basic", so the whole
    // header value can be built once here and compared as plain text for each request.
    const std::string expected =
        "Basic " + QByteArray::fromStdString(user + ":" + password).toBase64().toStdString();
    // The handler outlives this call, so it copies the expected header and the count. Of `offered`
    // it copies just the pointer, which means the caller's vector has to live at least as long as
    // the server.
    return [=](const httplib::Request& request, httplib::Response& response) {
        const std::string given = request.get_header_value("Authorization");
        if (!given.empty()) {
            // The six characters cut off are "Basic " with its space; what follows is the base64
            // part. The pair is noted before it is compared, so a wrong login shows up in the list
            // as well.
            offered->push_back(
                QByteArray::fromBase64(QByteArray::fromStdString(given.substr(6))).toStdString());
        }
        // A missing header lands here too: a client that first asks without credentials gets the
        // challenge and can repeat the request with them.
        if (given != expected) {
            response.status = 401;
            response.set_header("WWW-Authenticate", "Basic realm=\"Adjustrack\"");
            return;
        }
        response.set_content(claimcheck_tests::pendingAnswer(assignments), "text/xml");
    };
}

// Adds to the form fixture a way to open a window on a given server and a check for the state the
// tray has before any answer has come in.
class PollCycleTest : public claimcheck_tests::MainFormTest {
protected:
    /// A window in the shared mode whose settings name `server` and a user.
    TMainForm& createFor(const TestServer& server, const std::string& minutes = "5") {
        // The settings are stored before the window is created, because creating it is what loads
        // them into the fields and sets the check timer.
        storeShared({"adjuster7", "s3cret", server.url(), minutes});
        return create();
    }

    // The start state shares its picture list and its 250 ms step with the idle state. The start
    // hint is what tells the two apart, so this also proves that no answer was taken as "no
    // assignments".
    void expectStartState() const {
        EXPECT_EQ(form->CoolTrayIcon1.IconList(), &form->ImageList2);
        EXPECT_EQ(form->CoolTrayIcon1.CycleInterval(), 250);
        EXPECT_TRUE(form->CoolTrayIcon1.animating());
        EXPECT_EQ(form->CoolTrayIcon1.Hint(), StartHint);
        EXPECT_FALSE(form->CoolTrayIcon1.balloon().visible);
    }
};

TEST_F(PollCycleTest, ShowsTheNumberOfPendingAssignments) {
    struct Case {
        int assignments;
        const char* text;
    };
    // One assignment takes the singular "Claim", two the plural, and twelve shows that a number of
    // more than one digit is written out whole.
    const Case rows[] = {
        {1, "You have 1 New Claim on Adjustrack!"},
        {2, "You have 2 New Claims on Adjustrack!"},
        {12, "You have 12 New Claims on Adjustrack!"},
    };
    // A new server and a new window for each row, so the counts, the hint and the timers checked
    // below cannot come from the row before.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.assignments);
        const auto server = serve(row.assignments);
        TMainForm& window = createFor(*server);
        window.BitBtn1->click();

        const auto& tray = window.CoolTrayIcon1;
        EXPECT_EQ(tray.IconList(), &window.ImageList1);
        EXPECT_EQ(window.ImageList1.Count(), 8);
        EXPECT_EQ(tray.IconIndex(), 0);
        // The pending pictures change once a second, four times slower than the 250 ms of the
        // start and idle states.
        EXPECT_EQ(tray.CycleInterval(), 1000);
        EXPECT_TRUE(tray.CycleIcons());
        EXPECT_TRUE(tray.animating());
        EXPECT_EQ(tray.Hint(), QString::fromLatin1(row.text));
        EXPECT_TRUE(tray.balloon().visible);
        EXPECT_EQ(tray.balloon().title, QStringLiteral("Adjustrack Check Claims Utility"));
        EXPECT_EQ(tray.balloon().text, QString::fromLatin1(row.text));
        EXPECT_EQ(tray.balloon().icon, platform::TBalloonIcon::biInformation);
        EXPECT_EQ(tray.balloon().timeoutSeconds, 10);
        EXPECT_TRUE(window.BalloonTimer->Enabled());
        // The timer's 10000 ms match the ten seconds given to the balloon itself; it is this timer
        // that hides the balloon when it fires.
        EXPECT_EQ(window.BalloonTimer->Interval(), 10000);
        EXPECT_TRUE(window.CheckClaimTimer->Enabled());
        // The stored "5" is in minutes and the timer counts milliseconds: 5 * 60000 = 300000.
        EXPECT_EQ(window.CheckClaimTimer->Interval(), 5 * 60000);
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(server->requests().size(), 1u);
    }
}

// One window is led from a pending answer to an empty one, since what counts is that the second
// answer undoes the balloon, the hint and the pictures of the first.
TEST_F(PollCycleTest, AnAnswerWithoutAssignmentsTurnsTheGlobeAgain) {
    const auto pending = serve(2);
    const auto none = serve(0);
    TMainForm& window = createFor(*pending);
    // Calling the handler directly runs a cycle at once, as a tick would, without waiting minutes
    // for the timer.
    window.CheckClaimTimer->OnTimer();
    // Without a balloon showing at this point, the later check that it is gone would prove
    // nothing.
    ASSERT_TRUE(window.CoolTrayIcon1.balloon().visible);

    // The servers give fixed answers, so the change from two assignments to none is made by
    // pointing the address field at the other server.
    window.url->setText(QString::fromStdString(none->url()));
    window.CheckClaimTimer->OnTimer();
    const auto& tray = window.CoolTrayIcon1;
    EXPECT_FALSE(tray.balloon().visible);
    EXPECT_EQ(tray.Hint(), IdleHint);
    EXPECT_EQ(tray.IconList(), &window.ImageList2);
    EXPECT_EQ(window.ImageList2.Count(), 31);
    EXPECT_EQ(tray.IconIndex(), 0);
    EXPECT_EQ(tray.CycleInterval(), 250);
    EXPECT_TRUE(tray.animating());
    EXPECT_TRUE(window.CheckClaimTimer->Enabled());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PollCycleTest, SendsTheFieldsAsTheyStandWithTheBusyCursorDuringTheCall) {
    std::vector<std::string> offered;
    // Written while the server handles a request and read by the test afterwards, hence atomic.
    // It, `offered` and `login` are declared before the server that refers to them, so they are
    // destroyed after it.
    std::atomic<bool> busyDuringCall{false};
    auto login = requiringLogin("typed user", "typed pass", 1, &offered);
    TestServer server(pki().good,
                      [&](const httplib::Request& request, httplib::Response& response) {
                          // The GUI thread waits in the call meanwhile, so reading its cursor here
                          // is safe.
                          busyDuringCall = busyDuringCall || platform::TBusyCursor::shown();
                          // The cursor is sampled before the login is judged, so a challenged
                          // request counts as well. The flag is or-ed, and a later request cannot
                          // clear what an earlier one saw.
                          login(request, response);
                      });
    TMainForm& window = createFor(server);
    // Starts as true so that the check below passes only if the probe really ran and found no busy
    // cursor; a probe that was never called would fail it.
    bool busyDuringProbe = true;
    probe->onCall = [&] {
        busyDuringProbe = platform::TBusyCursor::shown();
    };

    // Typed, not saved: outside the per-user mode the fields are what is sent.
    window.Username->setText(QStringLiteral("typed user"));
    window.Password->setText(QStringLiteral("typed pass"));
    window.BitBtn1->click();

    EXPECT_EQ(window.HTTPRIO1.URL(), server.url());
    EXPECT_EQ(window.HTTPRIO1.UserName(), "typed user");
    // The login stored with the window was "adjuster7", which this server would refuse. Finding
    // the typed pair here, and the pending hint below, shows that the fields won.
    EXPECT_THAT(offered, testing::Contains("typed user:typed pass"));
    EXPECT_EQ(window.CoolTrayIcon1.Hint(), QStringLiteral("You have 1 New Claim on Adjustrack!"));
    EXPECT_FALSE(busyDuringProbe);
    EXPECT_TRUE(busyDuringCall);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    const auto requests = server.requests();
    // Calling back() on an empty vector is undefined, so the test has to stop here if nothing
    // arrived.
    ASSERT_FALSE(requests.empty());
    // The quotes are part of the header value: SOAP 1.1 sends the action as a quoted string.
    EXPECT_EQ(requests.back().header("SOAPAction"),
              "\"" + std::string(valmor::build::ServiceNamespaceBase) +
                  "/adjustrack/api/assignment/GetPendingAssignments\"");
}

// Challenges a request without credentials and answers one pending assignment to any that has
// them; remembers the user:password pairs it was offered.
TestServer::Handler anyLogin(std::vector<std::string>* offered) {
    // Because any pair is accepted, a wrong one does not fail the call; it appears in `offered`,
    // where the tests compare the exact list. Requests without credentials are challenged but not
    // listed.
    return [=](const httplib::Request& request, httplib::Response& response) {
        const std::string given = request.get_header_value("Authorization");
        if (given.empty()) {
            response.status = 401;
            response.set_header("WWW-Authenticate", "Basic realm=\"Adjustrack\"");
            return;
        }
        offered->push_back(
            QByteArray::fromBase64(QByteArray::fromStdString(given.substr(6))).toStdString());
        response.set_content(claimcheck_tests::pendingAnswer(1), "text/xml");
    };
}

// The per-user mode reloads the file at every cycle: what the user typed must survive it and be
// sent, and what someone else wrote must still come in for the fields the user left alone.
TEST_F(PollCycleTest, PerUserModeSendsWhatIsTypedAndTakesWhatOthersStored) {
    std::vector<std::string> offered;
    TestServer server(pki().good, anyLogin(&offered));
    const auto file = user / "CUserP.ini";
    // Opens the file anew at each call, so the answer is what the file holds at that moment.
    // "(none)" marks a key that is absent.
    const auto stored = [&](const char* key) {
        return platform::IniFile(file).readString("Jane", key, "(none)");
    };
    // A new user: no settings file yet, the window shown from the tray and typed into.
    TMainForm& window = create(perUserArguments());
    window.Show1->trigger();
    // The key clicks and the mouse click below stand for a user at work in the window, so the test
    // goes no further until it is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClicks(window.Username, QStringLiteral("new adjuster"));
    QTest::keyClicks(window.Password, QStringLiteral("typed pw"));
    // With the old text selected, typing replaces it; otherwise the new address would be added to
    // whatever the field already holds.
    window.url->selectAll();
    QTest::keyClicks(window.url, QString::fromStdString(server.url()));
    // Meanwhile someone else sets the interval in the file.
    platform::IniFile(file).writeString("Jane", "CheckMinutes", "7");

    QTest::mouseClick(window.BitBtn1, Qt::LeftButton);
    // Exactly one pair: the reload at the start of the cycle has not put the file's missing login
    // in place of the typed one.
    EXPECT_THAT(offered, testing::ElementsAre("new adjuster:typed pw"));
    EXPECT_EQ(window.CoolTrayIcon1.Hint().toStdString(), "You have 1 New Claim on Adjustrack!");
    EXPECT_EQ(window.Username->text().toStdString(), "new adjuster");
    // The display text includes the blanks of the field's unfilled places, so one digit is
    // followed by four spaces.
    EXPECT_EQ(window.CheckMinutes->displayText().toStdString(), "7    ");
    // The seven minutes written by someone else reach the timer within this same cycle: 7 * 60000
    // = 420000 ms.
    EXPECT_EQ(window.CheckClaimTimer->Interval(), 7 * 60000);
    EXPECT_TRUE(window.CheckClaimTimer->Enabled());
    // What the check used is kept in the file at once, not only at the end.
    EXPECT_EQ(stored("ATUSER"), "new adjuster");
    // The file holds the password in encoded form, so the expected value goes through the same
    // encoding.
    EXPECT_EQ(stored("ATPass"), claimcheck::EncodePassword("typed pw"));
    EXPECT_EQ(stored("ATURL"), server.url());
    EXPECT_EQ(stored("CheckMinutes"), "7");

    // Saved, the user name is the file's again: a change made there comes in with the next
    // cycle, and the activation between keeps the password typed anew.
    platform::IniFile(file).writeString("Jane", "ATUSER", "renamed by the office");
    window.Password->selectAll();
    QTest::keyClicks(window.Password, QStringLiteral("second pw"));
    QEvent activate(QEvent::WindowActivate);
    // Sending the event directly delivers it before the next line runs, without depending on a
    // window manager to take the focus away and give it back.
    QApplication::sendEvent(&window, &activate);
    EXPECT_EQ(window.Password->text().toStdString(), "second pw");
    window.CheckClaimTimer->OnTimer();
    // The second pair is mixed on purpose: the name comes from the file, as the field was not
    // touched since the last save, and the password comes from the field.
    EXPECT_THAT(offered,
                testing::ElementsAre("new adjuster:typed pw", "renamed by the office:second pw"));
    // Saving after the check must not put the old "new adjuster" back over the name changed in the
    // file.
    EXPECT_EQ(stored("ATUSER"), "renamed by the office");
    EXPECT_EQ(stored("ATPass"), claimcheck::EncodePassword("second pw"));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PollCycleTest, ACheckWhoseSaveFailsStillSendsAndTellsOnce) {
    std::vector<std::string> offered;
    TestServer server(pki().good, anyLogin(&offered));
    // The per-user folder is gone: every save fails, the checks still go out.
    const std::vector<std::string> arguments{"Jane", (user / "gone").string()};
    // Per-user mode with a folder that does not exist, so there is neither a file to load nor a
    // place to save one. All the fields are filled by hand below.
    TMainForm& window = create(arguments);
    window.Username->setText(QStringLiteral("typed"));
    window.Password->setText(QStringLiteral("pw"));
    window.url->setText(QString::fromStdString(server.url()));
    // Two checks are needed to show "once": both send the login, yet a single message box is left
    // at the end.
    for (int check = 0; check < 2; ++check) {
        window.BitBtn1->click();
    }
    EXPECT_THAT(offered, testing::ElementsAre("typed:pw", "typed:pw"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "Unable to write to " + (user / "gone" / "CUserP.ini").string() + ".");
    EXPECT_TRUE(window.CheckClaimTimer->Enabled());
}

// The rows fail at different depths: the HTTP status, a SOAP fault, an answer without content and
// the TLS handshake. All of them must end in the same warning, a stopped timer and the start
// state.
TEST_F(PollCycleTest, AFailedCallWarnsAndStopsTheAutomaticChecks) {
    const std::string fault =
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
        "<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>SOAP-ENV:Client</faultcode>"
        "<faultstring>Login failed for adjuster7</faultstring></SOAP-ENV:Fault>"
        "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
    // A well-formed answer whose response element is marked nil: the call itself succeeds with
    // status 200, but there is no object to read a count from.
    const std::string nil = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                            "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><s:Body>"
                            "<GetPendingAssignmentsResponse i:nil=\"true\"/></s:Body></s:Envelope>";
    struct Case {
        const char* name;
        std::unique_ptr<TestServer> server;
        // A function and not a fixed text, because some messages contain the server's address,
        // which is known only once that server runs.
        std::function<std::string(const TestServer&)> failure; // the message after the text
    };
    // Filled by push_back because a row owns its server through a unique_ptr and cannot be copied,
    // as an initializer list would require.
    std::vector<Case> rows;
    rows.push_back(
        {"HTTP status", serveCanned(404, "text/html", "<html/>"), [](const TestServer& s) {
             return "Not Found (404) - '" + s.url() + "'";
         }});
    // The status is 500, but the expected message is the fault's own text: a readable fault takes
    // precedence over the HTTP status.
    rows.push_back({"SOAP fault", serveCanned(500, "text/xml", fault), [](const TestServer&) {
                        return std::string("Login failed for adjuster7");
                    }});
    rows.push_back({"no answer object", serveCanned(200, "text/xml", nil), [](const TestServer&) {
                        return std::string(claimcheck::kNoAnswerMessage);
                    }});
    rows.push_back(
        {"expired certificate",
         std::make_unique<TestServer>(pki().expired, TestServer::canned(200, "text/xml", "")),
         [](const TestServer& s) {
             // Only the end of this message is given. It begins with a description of the
             // connection error, which the test leaves open.
             return " - URL:" + s.url() +
                    " - SOAPAction:" + std::string(valmor::build::ServiceNamespaceBase) +
                    "/adjustrack/api/assignment/GetPendingAssignments";
         }});
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The recorded boxes belong to the fixture and would otherwise pile up from row to row,
        // breaking the count of one.
        boxes.shown.clear();
        TMainForm& window = createFor(*row.server);
        window.BitBtn1->click();

        ASSERT_EQ(boxes.shown.size(), 1u);
        const MessageBoxRequest& box = boxes.shown[0];
        EXPECT_EQ(box.kind, MessageKind::Warning);
        EXPECT_EQ(box.buttons, MessageButtons::Ok);
        EXPECT_EQ(box.caption, "Adjustrack Check Utility");
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the text begins with the fixed sentence.
        EXPECT_EQ(box.text.rfind(claimcheck::kFailedCallText, 0), 0u) << box.text;
        const std::string expected = row.failure(*row.server);
        // The leading " - URL:" picks out the certificate row, which is compared by its ending.
        // The other rows, such as "Not Found (404) - '...'", must match in full.
        if (expected.rfind(" - URL:", 0) == 0) {
            EXPECT_THAT(box.text, testing::EndsWith(expected));
        } else {
            EXPECT_EQ(box.text, claimcheck::kFailedCallText + expected);
        }
        // A failed call turns the automatic checks off, unlike an offline cycle or one without a
        // user name, which leave the timer running.
        EXPECT_FALSE(window.CheckClaimTimer->Enabled());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        expectStartState();
    }
}

// Being offline and having no user name both end a cycle quietly: no box, no request, and the
// timer goes on so that a later tick can try again.
TEST_F(PollCycleTest, CyclesThatSendNothingLeaveTheTrayAlone) {
    struct Case {
        const char* name;
        bool online;
        std::string user;
    };
    const Case rows[] = {
        {"offline", false, "adjuster7"},
        {"empty user name", true, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Three assignments would be waiting, so a request sent by mistake would change the tray
        // and fail the start state check as well as the request count.
        const auto server = serve(3);
        storeShared({row.user, "pw", server->url(), "5"});
        TMainForm& window = create();
        probe->online = row.online;
        window.CheckClaimTimer->OnTimer();

        // This holds for the row without a user name too: the probe is asked before the missing
        // name ends the cycle.
        EXPECT_EQ(probe->calls, 1);
        EXPECT_TRUE(server->requests().empty());
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_TRUE(window.CheckClaimTimer->Enabled());
        EXPECT_EQ(window.CheckClaimTimer->Interval(), 5 * 60000);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        expectStartState();
    }
}

TEST_F(PollCycleTest, AnOfflineCheckNowIsToldInABalloonAndAnOfflineTickIsNot) {
    const std::string probeUrl(valmor::build::ProbeUrl);
    struct Case {
        const char* name;
        bool askedFor;
        int earlierAssignments; // answered before the network went away
    };
    // The tick must stay silent, the button must answer. The last row has two claims pending
    // beforehand, to show that the offline balloon leaves their hint and pictures in place.
    const Case rows[] = {
        {"timer tick", false, 0},
        {"Check Now!", true, 0},
        {"Check Now! with claims pending", true, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto server = serve(row.earlierAssignments);
        TMainForm& window = createFor(*server);
        if (row.earlierAssignments > 0) {
            window.BitBtn1->click();
        }
        // Taken before the network goes away, as the offline cycle must leave all three as they
        // were.
        const QString hint = window.CoolTrayIcon1.Hint();
        const auto* pictures = window.CoolTrayIcon1.IconList();
        const auto requests = server->requests().size();
        // The earlier pending answer in the last row left this timer running. Once it is stopped,
        // finding it enabled below can only mean that the offline balloon started it.
        window.BalloonTimer->Stop();
        probe->online = false;

        if (row.askedFor) {
            window.BitBtn1->click();
        } else {
            window.CheckClaimTimer->OnTimer();
        }
        EXPECT_EQ(probe->url, probeUrl);
        EXPECT_EQ(server->requests().size(), requests);
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_TRUE(window.CheckClaimTimer->Enabled());
        // The tray state is the last answer's.
        EXPECT_EQ(window.CoolTrayIcon1.Hint(), hint);
        EXPECT_EQ(window.CoolTrayIcon1.IconList(), pictures);
        const platform::BalloonState& balloon = window.CoolTrayIcon1.balloon();
        EXPECT_EQ(balloon.visible, row.askedFor);
        EXPECT_EQ(window.BalloonTimer->Enabled(), row.askedFor);
        if (row.askedFor) {
            EXPECT_EQ(balloon.title, QStringLiteral("Adjustrack Check Claims Utility"));
            EXPECT_EQ(balloon.text.toStdString(),
                      "Not checked: this computer seems to be offline (no answer from " + probeUrl +
                          ").");
            EXPECT_EQ(balloon.icon, platform::TBalloonIcon::biWarning);
            EXPECT_EQ(balloon.timeoutSeconds, 10);
            // Runs the timer's handler by hand to show that the offline balloon is taken down the
            // same way as the pending one.
            window.BalloonTimer->OnTimer();
            EXPECT_FALSE(window.CoolTrayIcon1.balloon().visible);
        }
    }
}

TEST_F(PollCycleTest, TheProbeOpensTheAddressTheSettingsNameElseTheBuildsOwn) {
    const std::string buildUrl(valmor::build::ProbeUrl);
    struct Case {
        const char* name;
        bool perUser;
        const char* stored; // the "PROBEURL" value, or none
        std::string opened;
    };
    // No stored value and a blank one both fall back to the build's address. The per-user row
    // shows that the value is looked up in that mode's own file and section.
    const Case rows[] = {
        {"shared, none stored", false, nullptr, buildUrl},
        {"shared, stored", false, "http://127.0.0.1:9/here", "http://127.0.0.1:9/here"},
        {"shared, blank", false, "  ", buildUrl},
        {"per user, stored", true, "http://intranet.example/", "http://intranet.example/"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Built from the same arguments as the window below, so that location() names the file and
        // section the window will read.
        const claimcheck::Settings settings(
            row.perUser ? perUserArguments() : std::vector<std::string>{}, program.path());
        const auto where = settings.location();
        // The shared rows use the same file, so an address stored by one row would still be there
        // for the next. Removing a file that does not exist is not an error.
        std::filesystem::remove(where.file);
        settings.SaveSettings({"adjuster7", "pw", "https://127.0.0.1:1/soap", "5"});
        const platform::IniFile file(where.file);
        if (row.stored != nullptr) {
            file.writeString(where.section, "PROBEURL", row.stored);
        }
        // Read back instead of taken from the row, so that the comparison at the end sets one
        // reading against another, whatever reading does to blanks or to a missing key.
        const std::string stored = file.readString(where.section, "PROBEURL", "absent");
        TMainForm& window = create(row.perUser ? perUserArguments() : std::vector<std::string>{});
        // Offline, the cycle ends with the balloon that names the probed address, and the SOAP
        // address saved above is never called.
        probe->online = false;
        window.BitBtn1->click();
        EXPECT_EQ(probe->url, row.opened);
        EXPECT_NE(window.CoolTrayIcon1.balloon().text.toStdString().find(row.opened),
                  std::string::npos);
        // Read, never written.
        form.reset();
        // The window is destroyed first, so that anything it saves on the way out is already in
        // the file when the value is compared.
        EXPECT_EQ(file.readString(where.section, "PROBEURL", "absent"), stored);
    }
}

TEST_F(PollCycleTest, AnFtpUrlIsRefusedBeforeTheEmptyUserNameCounts) {
    // Both faults are present at once. An empty user name alone would end the cycle without a
    // word, so the error box shows that the scheme is checked first.
    storeShared({"", "", "ftp://127.0.0.1/soap", "5"});
    TMainForm& window = create();
    window.BitBtn1->click();

    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(
        boxes.shown[0],
        (MessageBoxRequest{"Invalid url 'ftp://127.0.0.1/soap' - only supports 'http' and "
                           "'https' schemes.",
                           "Adjustrack Check Utility", MessageKind::Error, MessageButtons::Ok}));
    // A refused address stops the automatic checks, whereas the empty user name by itself would
    // have left them running.
    EXPECT_FALSE(window.CheckClaimTimer->Enabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    expectStartState();
}

TEST_F(PollCycleTest, AStoredPasswordThatCannotBeReadEndsTheCycleButNotTheChecks) {
    const auto server = serve(1);
    storePerUser({"stored", "pw", server->url(), "5"});
    TMainForm& window = create(perUserArguments());
    ASSERT_TRUE(window.CheckClaimTimer->Enabled());
    // Spoiled only after the window has loaded a good password, so it is the reload at the start
    // of the per-user cycle that meets it. The "x" stands where a number is expected, as the
    // message says.
    platform::IniFile(user / "CUserP.ini").writeString("Jane", "ATPass", "12;x;");

    window.CheckClaimTimer->OnTimer();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "'x' is not a valid integer value.");
    EXPECT_EQ(boxes.shown[0].kind, MessageKind::Error);
    EXPECT_TRUE(window.CheckClaimTimer->Enabled());
    // The reload comes before the probe, so a password that cannot be read ends the cycle before
    // anything touches the network.
    EXPECT_EQ(probe->calls, 0);
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(PollCycleTest, TheBalloonLastsTenSecondsFromTheLatestPendingAnswer) {
    const auto server = serve(2);
    TMainForm& window = createFor(*server);
    window.BitBtn1->click();
    ASSERT_TRUE(window.BalloonTimer->Enabled());

    // A second pending answer restarts the balloon's ten seconds.
    QTest::qWait(30);
    // After the wait, less than the full ten seconds is left, somewhere near 9970 ms. A restart
    // brings it back to about 10000, which is what the comparison below looks for; a timer left
    // alone could only show less.
    const auto beforeSecond = window.BalloonTimer->remainingTime();
    window.BitBtn1->click();
    EXPECT_GT(window.BalloonTimer->remainingTime(), beforeSecond);
    EXPECT_TRUE(window.CoolTrayIcon1.balloon().visible);

    // When it fires, the timer hides the balloon and stops itself, so it does not fire again every
    // ten seconds.
    window.BalloonTimer->OnTimer();
    EXPECT_FALSE(window.BalloonTimer->Enabled());
    EXPECT_FALSE(window.CoolTrayIcon1.balloon().visible);
    // The pending tooltip and the eyes stay until an answer without assignments.
    EXPECT_EQ(window.CoolTrayIcon1.Hint(), QStringLiteral("You have 2 New Claims on Adjustrack!"));
    EXPECT_EQ(window.CoolTrayIcon1.IconList(), &window.ImageList1);
    EXPECT_TRUE(window.CoolTrayIcon1.animating());
}

TEST_F(PollCycleTest, MinutesZeroChecksOnlyOnDemand) {
    const auto server = serve(1);
    // Zero must switch the timer off and not just set its interval: a running Qt timer with
    // interval 0 fires on every pass of the event loop.
    TMainForm& window = createFor(*server, "0");
    EXPECT_EQ(window.CheckClaimTimer->Interval(), 0);
    EXPECT_FALSE(window.CheckClaimTimer->Enabled());

    window.BitBtn1->click();
    EXPECT_EQ(server->requests().size(), 1u);
    // Elsewhere a successful check leaves the timer enabled; with zero minutes it must not be
    // switched on by one.
    EXPECT_FALSE(window.CheckClaimTimer->Enabled());
}

TEST_F(PollCycleTest, TheTimerTickRunsTheCycle) {
    const auto server = serve(1);
    TMainForm& window = createFor(*server);
    // A real tick on a short interval, driven by the event loop.
    window.CheckClaimTimer->setInterval(20);
    // The waiting runs the event loop, which delivers the tick. The call holds up this thread
    // until it is answered, so by the time the condition sees a request the cycle has finished and
    // the hint is set.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server->requests().empty(); }, 10000));
    EXPECT_EQ(window.CoolTrayIcon1.Hint(), QStringLiteral("You have 1 New Claim on Adjustrack!"));
    EXPECT_TRUE(window.CheckClaimTimer->Enabled());
}

} // namespace
