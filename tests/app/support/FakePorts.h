#pragma once

#include "app/printing/PrintBridgePort.h"
#include "app/shared/DevicePort.h"
#include "app/shared/DialogPort.h"
#include "app/shared/ShellPort.h"
#include "app/shared/TextPort.h"
#include "app/shared/UiStatePort.h"
#include "app/shared/WaitBoxPort.h"
#include "app/transfer/ImageBuilderPort.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <typeindex>
#include <unordered_map>
#include <vector>

// Recording fakes of the window ports: each records what it was asked, in
// order, and answers from what the test scripted. The prompts' fake is
// testsupport::FakeMessageService.
namespace apptest {

// Text n is "text n" unless the test gives one.
class FakeTexts : public app::TextPort {
public:
    QString text(int id) const override;
    int currentLanguage() const override { return language; }
    void setCurrentLanguage(int value) override { language = value; }
    int languageCount() const override { return int(names.size()); }
    QStringList languageNames() const override { return names; }

    static QString DefaultText(int id) { return QStringLiteral("text %1").arg(id); }

    QHash<int, QString> texts;
    int language = 1;
    QStringList names{QStringLiteral("English"), QStringLiteral("Chinese")};
    mutable std::vector<int> asked;
};

// Each request type answers with the function the test gave for it (which may
// fill in the answers); a request without one is cancelled.
class FakeDialogs : public app::DialogPort {
public:
    template <class Request> void answer(std::function<bool(Request&)> fn) {
        answers_[typeid(Request)] = [fn = std::move(fn)](app::DialogRequest& r) {
            return fn(static_cast<Request&>(r));
        };
    }
    template <class Request> int count() const {
        int n = 0;
        for (const std::type_index& t : shown)
            n += t == std::type_index(typeid(Request));
        return n;
    }

    bool run(app::DialogRequest& request) override;

    std::vector<std::type_index> shown;

private:
    std::unordered_map<std::type_index, std::function<bool(app::DialogRequest&)>> answers_;
};

// A device that is open or not as the test says. plug() and learn() play the
// device's side: they call the installed handlers as the real object would.
class FakeDevice : public app::DevicePort {
public:
    bool isOpen() const override { return open; }
    int matchedIndex() const override { return open ? matched : -1; }
    bool isLearnerDevice() const override { return open && learner; }
    QString deniedDevice() const override { return open ? QString() : denied; }
    void setProductFilter(int kind) override { filters.push_back(kind); }
    bool learnMode() const override { return learning; }
    void setLearnMode(bool on) override;
    bool sendBytes(const std::vector<std::uint8_t>& data) override;
    bool sendExit() override;
    std::vector<std::uint8_t> readPacket() override;
    ChangeHandler setChangeHandler(ChangeHandler handler) override;
    LearnedHandler setLearnedHandler(LearnedHandler handler) override;
    void recreate(int kind) override;

    // A device arrives (true) or leaves (false); the change handler hears of it.
    void plug(bool connected);
    // The device reports a learned signal to the learned handler.
    void learn(const DurationList& durations, int carrierHz);
    bool hasChangeHandler() const { return bool(change_); }
    bool hasLearnedHandler() const { return bool(learned_); }

    // State and scripted answers.
    bool open = false;
    int matched = 0;
    bool learner = true;
    QString denied; // a device plugged in that the user may not open
    bool learning = false;
    bool sendResult = true;
    // Runs once inside the next sendBytes, as the report-by-report send lets
    // clicks and timers through.
    std::function<void()> duringSend;
    bool exitResult = true;
    std::deque<std::vector<std::uint8_t>> packets; // readPacket answers in turn, then empty

    // Record.
    std::vector<int> filters;
    std::vector<bool> learnSwitches;
    std::vector<std::vector<std::uint8_t>> sent;
    int exits = 0;
    int reads = 0;
    std::vector<int> recreated; // kinds

private:
    ChangeHandler change_;
    LearnedHandler learned_;
};

class FakeWaitBox : public app::WaitBoxPort {
public:
    struct Event {
        bool shown;
        QString text;
    };
    void show(const QString& text) override;
    void hide() override;

    bool visible = false;
    std::vector<Event> events;
};

class FakeShell : public app::ShellPort {
public:
    enum class Kind { Url, File, Program };
    struct Call {
        Kind kind;
        QString target;
        QStringList arguments;
    };
    // A failed open is told before the call returns.
    void openUrl(const QString& url, OpenFailed failed) override {
        if (!record({Kind::Url, url, {}}))
            failed();
    }
    void openFile(const QString& path, OpenFailed failed) override {
        if (!record({Kind::File, path, {}}))
            failed();
    }
    bool startProgram(const QString& program, const QStringList& arguments = {}) override {
        return record({Kind::Program, program, arguments});
    }

    bool result = true;
    std::vector<Call> calls;

private:
    bool record(Call call);
};

// print() asks the host for every name of `requests` (a picture request first
// where `pictures` says so, as the bridge does for a memo view) and records the
// answers. Both give `reason`.
class FakePrintBridge : public app::PrintBridgePort {
public:
    struct Answer {
        QString name;
        QString text;
        QByteArray picture;
    };
    app::PrintOutcome print(const QString& templateFile, app::PrintValueSource& values) override;
    app::PrintOutcome design(const QString& templateFile) override {
        designed.push_back(templateFile);
        return {.reason = reason};
    }

    QStringList requests;
    QStringList pictures;
    QStringList printed;
    QStringList designed;
    std::vector<Answer> answers;
    QString reason;
};

// Every build succeeds with an image or packet of the scripted size (bytes
// 0, 1, 2, ...) unless the test makes it fail.
class FakeImageBuilders : public app::ImageBuilderPort {
public:
    bool buildFamily0Image(CodeSet& codes) override;
    app::Family1Build buildFamily1Image(CodeSet& codes) override;
    bool buildKeyPacket(const app::KeyPacketRequest& key, std::vector<std::uint8_t>& packet) override;

    bool succeed = true;
    // A family-1 build finds the code set beyond an image's limits.
    bool beyondLimits = false;
    int imageSize = 100;
    int packetSize = 40;
    int family0Builds = 0;
    int family1Builds = 0;
    std::vector<app::KeyPacketRequest> packetRequests;
};

class FakeUiState : public app::UiStatePort {
public:
    bool mainWindowActive() const override { return mainActive && !modalOpen; }
    bool modalDialogOpen() const override { return modalOpen; }

    bool mainActive = true;
    bool modalOpen = false;
};

// Counting bytes 0, 1, 2, ... of a given length.
std::vector<std::uint8_t> CountingBytes(int size);

} // namespace apptest
