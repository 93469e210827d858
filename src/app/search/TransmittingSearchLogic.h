#pragma once

#include "app/search/AutoStepper.h"
#include "app/search/SearchBaseLogic.h"
#include "app/search/TransferStatePort.h"
#include "app/shared/DeferredCalls.h"
#include "app/shared/DevicePort.h"
#include "app/shared/Prompts.h"
#include "app/transfer/ImageBuilderPort.h"
#include "widgets/KeyAreas.h"

#include <QObject>
#include <QString>

#include <functional>

// The transmitting search: it steps through the candidates one by one, lays
// each candidate's key codes on the picture of the twenty search keys and has
// the device send the code of the chosen key, so that the user sees whether
// the appliance reacts. A key that works is confirmed ("Checked ok"): from then
// on only the candidates with the same code on that key stay. Stepping runs by
// hand (Prior, Next, a click in the list) or automatically every 4 to 9
// seconds on the main thread (AutoStepper).
//
// Every handler runs as one of the search's handlers: what arrives while one
// runs (a poll, a click let through by the wait box or by the report-by-report
// send) waits until it returned, and a handler that is no longer enabled then
// does nothing.
namespace app {

class TransmittingSearchView {
public:
    virtual ~TransmittingSearchView() = default;
    // The display text of the current candidate, or "null".
    virtual void showCodeNumber(const QString& text) = 0;
    // "Checked ok" as the search sets it (the user's handler does not run).
    virtual void showChecked(bool checked) = 0;
    // The result list's current row after the search moved it.
    virtual void showSelectedRow(int row) = 0;
    // The picture's keys, codes, ticks or active key changed.
    virtual void redrawPicture() = 0;
    // The active key's code went out: it flashes.
    virtual void flashActiveKey() = 0;
    // What is enabled may have changed (Enabling).
    virtual void updateActions() = 0;
};

class TransmittingSearchLogic : public QObject, private StepTarget {
    Q_OBJECT

public:
    struct Ports {
        TextPort& texts;
        PromptPort& prompts;
        WaitBoxPort& waitBox;
        SearchRecordsPort& records;
        DevicePort& device;
        ImageBuilderPort& builders;
        TransferStatePort& transfers;
    };
    // What a packet longer than kMaxTestPacketSize shows instead of being sent.
    static constexpr const char* kCannotTransmit = "Sorry! Cannt Transimite.";

    // `base` holds the candidates and the result list, `keys` the picture's keys.
    TransmittingSearchLogic(Ports ports, SearchBaseLogic& base, KeyAreaModel& keys,
                            TransmittingSearchView& view, online::TickClock clock,
                            int pollMs = AutoStepper::kPollMs, QObject* parent = nullptr);

    // New candidates from the browser: the confirmed keys are forgotten, then
    // the candidates are filtered and listed (RefreshCandidates).
    void RefreshResults();
    // The list filtered on the confirmed keys, the first row shown.
    void RefreshCandidates();

    // A press on key `index` of the picture (now the active key): sends its code.
    void KeyPressed(int index);
    // The user ticked or unticked "Checked ok".
    void CheckBoxClicked(bool checked);
    void NextClick();
    void PriorClick();
    // The user picked a row of the list (already selected): shows it, sends nothing.
    void ListClick(int row);
    // "Auto Start" with the interval in seconds.
    void AutoStartClick(int seconds);
    void StopClick();
    // The search's window is hidden (the browser closed, another search tab):
    // stepping stops at once; a step under way finishes its packet.
    void WindowHidden();

    struct Enabling {
        bool checkBox = false;
        bool next = false; // and "Auto Start"
        bool prior = false;
        bool stop = false;
        bool picking = true; // the interval, the picture and the list
    };
    Enabling enabling() const;

    bool autoRunning() const { return autoRunning_; }
    AutoStepper& stepper() { return stepper_; }
    // One of the handlers runs (its wait box or the send may let events through).
    bool busy() const { return calls_.handling(); }
    // The search is going away: stepping stops, nothing that waits runs, no
    // handler runs any more, and `next` is called on `context` from the event
    // loop once no handler is running, so it may delete the search.
    void retire(QObject* context, std::function<void()> next);

private:
    // Runs `handler` as a handler of the search now, or once the one that
    // runs returned.
    void handle(std::function<void()> handler);
    void run(const std::function<void()>& handler);
    void Poll();

    void ShowCurrentCode();
    // The current candidate's display text and codes on the picture, the
    // ticks from the confirmed list; false (and "null" shown) when the
    // selected row has no candidate.
    bool LayCurrentCandidate(bool withWaitBox);
    bool SendActiveKey();
    // The selection moved by `step` rows, the candidate shown and the key of
    // the remembered caption made active and sent.
    void StepBy(int step);
    void StopAuto();

    bool atEnd() const override;
    bool mayStep() const override;
    void step() override;

    Ports ports_;
    SearchBaseLogic& base_;
    KeyAreaModel& keys_;
    TransmittingSearchView& view_;
    DeferredCalls calls_;
    AutoStepper stepper_;
    bool eventsOn_ = false;
    bool autoRunning_ = false;
    bool pollWaiting_ = false;
    int depth_ = 0; // handlers of the search on the stack
    bool retired_ = false;
    QObject* afterRetireContext_ = nullptr;
    std::function<void()> afterRetire_;
    QString autoKeyCaption_;
};

} // namespace app
