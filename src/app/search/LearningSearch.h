#pragma once

#include "app/search/LearningSearchLogic.h"
#include "app/search/SearchBase.h"

#include <cstdint>

class QCheckBox;
class QLabel;

// The learning search "Learning Seach" as the browser's search panel embeds it:
// the search base with the learning picture, the press guide and "Cancel the
// key filter" above the candidate list; key 0 (POWER) is active from the start.
namespace app {

// Learning pictures larger than this are not loaded.
inline constexpr std::int64_t kLearningPictureLimit = 262144;

class LearningSearch final : public SearchBase, public LearningSearchView {
    Q_OBJECT

public:
    struct Ports {
        TextPort& texts;
        WaitBoxPort& waitBox;
        SearchRecordsPort& records;
        DevicePort& device;
    };
    LearningSearch(AppContext context, Ports ports, QWidget* parent = nullptr);

    LearningSearchLogic& learning() { return logic_; }

    int activeKey() const override;
    bool keyHasCode(int key) const override;
    bool keyMarked(int key) const override;
    void markKey(int key, const LearnedKeyCode& code) override;
    void unmarkKey(int key) override;
    void showGuideText(const QString& text) override;
    void showGuideConnected(bool connected) override;
    void showKeyFilter(bool checked, bool enabled) override;
    void refreshResults() override;
    void languageChanged() override { logic_.LanguageChanged(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void loadLearningPicture(bool usbModel);

    QLabel* image_;
    QLabel* guide_;
    QCheckBox* cancelKey_;
    LearningSearchLogic logic_;
};

// The learning search the search panel shows on its learning tab.
SearchBase* MakeLearningSearch(AppContext context, LearningSearch::Ports ports, QWidget* parent);

} // namespace app
