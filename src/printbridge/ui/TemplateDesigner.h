#pragma once

#include "printbridge/ReportTemplate.h"
#include "printbridge/ui/PageChoice.h"

#include <QDialog>
#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGraphicsScene;
class QGraphicsView;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class MemoItem;

// The designer of a template file: the page with its memo views, drawn by the
// page renderer; views are selected, moved and resized with the mouse and
// edited in the property panel. Saving writes the same file.
class TemplateDesigner : public QDialog {
public:
    // Asks a question with Yes/No/Cancel (closing with changes).
    using Prompt = std::function<QMessageBox::StandardButton(QWidget* parent, const QString& text)>;
    // Asks for a picture file to load, starting in `folder`; empty to cancel.
    using PicturePathChooser = std::function<QString(QWidget* parent, const QString& folder)>;

    TemplateDesigner(QString path, ReportTemplate report, QWidget* parent = nullptr);
    ~TemplateDesigner() override;

    void setPrompt(Prompt prompt) { prompt_ = std::move(prompt); }
    void setPicturePathChooser(PicturePathChooser chooser) { choosePicture_ = std::move(chooser); }

    const ReportTemplate& report() const { return report_; }
    bool isModified() const { return modified_; }
    int currentPage() const { return page_; }
    int selectedMemo() const { return selected_; }

    // Commands of the toolbar and panel, for the current page.
    void showPage(int page);
    void selectMemo(int index); // -1: none
    int addMemo();
    void deleteMemo();
    int duplicateMemo();
    void bringToFront();
    void sendToBack();
    void insertVariable(const QString& name);
    // Through the chooser, in the folder the module's dialogs share
    // (PrintDialogFolder); false when nothing was loaded.
    bool loadPicture();
    void clearPicture();
    void pageSetup();
    void preview();
    bool save();

    // Applies an edit to the selected view and shows the result.
    void editSelected(const std::function<void(MemoView&)>& edit);

protected:
    void reject() override;

private:
    friend class MemoItem;
    ReportPage& page() { return report_.Pages[std::size_t(page_)]; }
    QWidget* buildPanel();
    void rebuildScene();
    void showProperties();
    void readProperties();
    void setModified(bool modified);
    bool confirmClose();
    void itemMoved(MemoItem* item, const QRect& geometry);

    QString path_;
    ReportTemplate report_;
    int page_ = 0;
    int selected_ = -1;
    bool modified_ = false;
    bool showingProperties_ = false;
    Prompt prompt_;
    PicturePathChooser choosePicture_;

    QGraphicsScene* scene_ = nullptr;
    QGraphicsView* view_ = nullptr;
    std::vector<MemoItem*> items_;
    std::unique_ptr<PageChoice> pages_;
    QWidget* panel_ = nullptr;
    QLineEdit* name_ = nullptr;
    QSpinBox* left_ = nullptr;
    QSpinBox* top_ = nullptr;
    QSpinBox* width_ = nullptr;
    QSpinBox* height_ = nullptr;
    QPlainTextEdit* lines_ = nullptr;
    QPushButton* font_ = nullptr;
    QComboBox* hAlign_ = nullptr;
    QComboBox* vAlign_ = nullptr;
    QCheckBox* centre_ = nullptr;
    QCheckBox* frameSides_[4] = {};
    QDoubleSpinBox* frameWidth_ = nullptr;
    QCheckBox* fill_ = nullptr;
    QPushButton* fillColor_ = nullptr;
};
