#pragma once

#include "app/shared/DevicePort.h"
#include "app/transfer/TransferActionsLogic.h"
#include "app/transfer/TransferDialogPort.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <vector>

// Fakes of what the main window's transfer actions reach: the transfer dialog
// and the main window itself.
namespace apptest {

// Records each showing; `during` runs while the dialog is "open" (a test looks
// at the device handlers there or plays a read), and the dialog then closes
// with `accept`.
class FakeTransferDialog : public app::TransferDialogPort {
public:
    struct Run {
        bool isWrite;
        bool isUsbModel;
    };
    bool run(bool isWrite, bool isUsbModel) override;
    bool showingWrite() const override { return writeShown; }
    void cancelAndClose() override;

    bool accept = true;
    bool writeShown = false;
    std::function<void()> during;
    std::vector<Run> runs;
    int cancels = 0;
};

// Answers with the scripted head and result and records the decodings.
class FakeReadBackDecoder : public app::ReadBackDecoderPort {
public:
    app::ReadBackHeadInfo head(std::span<const std::uint8_t> data, bool) override {
        app::ReadBackHeadInfo answer = headAnswer;
        answer.Complete = answer.Complete && !data.empty();
        return answer;
    }
    app::ReadBackResult decode(std::span<const std::uint8_t>, std::size_t secondAreaOffset,
                               CodeSet&) override {
        offsets.push_back(secondAreaOffset);
        return result;
    }

    app::ReadBackHeadInfo headAnswer{true, 0x0A0B, true, true};
    app::ReadBackResult result = app::ReadBackResult::Decoded;
    std::vector<std::size_t> offsets;
};

class RecordingTransferHost : public app::TransferActionsHost {
public:
    void setActivityText(const QString& text) override { activity.push_back(text); }
    void activityEnded() override { ++activitiesEnded; }
    void refreshDeviceTabsRead() override { ++tabsRead; }
    void openModelSelector() override { ++selectorOpened; }
    void refreshDeviceState() override { ++deviceStates; }
    void showExitWait() override { ++exitWaits; }
    bool modelExists(std::int32_t id) override {
        return std::find(known.begin(), known.end(), id) != known.end();
    }
    bool selectRemoteModel(std::int32_t id, bool load, bool fallback) override {
        selections.push_back({id, load, fallback});
        return !load || loads;
    }
    void showReadResult() override { ++readResults; }

    struct Selection {
        std::int32_t id;
        bool load;
        bool fallback;
        bool operator==(const Selection&) const = default;
    };
    std::vector<std::int32_t> known;
    bool loads = true; // a load finds its model
    std::vector<Selection> selections;
    int readResults = 0;

    QStringList activity;
    int activitiesEnded = 0;
    int tabsRead = 0;
    int selectorOpened = 0;
    int deviceStates = 0;
    int exitWaits = 0;
};

} // namespace apptest
