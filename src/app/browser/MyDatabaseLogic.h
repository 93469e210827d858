#pragma once

#include "app/browser/CodeBrowserLogic.h"
#include "app/browser/SharedPageLogic.h"
#include "app/dialogs/BrandInputLogic.h"
#include "app/shared/AppContext.h"
#include "app/shared/DialogPort.h"
#include "app/shared/Prompts.h"
#include "app/shared/TextPort.h"
#include "app/shared/WaitBoxPort.h"
#include "data/CodeLibrary.h"
#include "online/ShareClient.h"
#include "userdata/UserDatabase.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

// The browser's actions that change the user database ("My Database") or take
// an entry of it elsewhere: a factory code or a shared remote added, an entry
// deleted, copied to a new one, renamed, edited in the code editor or uploaded
// to the share service. Each loads the whole file, changes that copy, saves it
// atomically and shows the saved copy on the My Database page; a save that
// fails names the file and leaves it and the page as they were.
namespace app {

// The largest names of an entry, in the file's bytes: device, brand and model.
inline constexpr std::size_t kEntryDeviceBytes = kMyDbDeviceCapacity;
inline constexpr std::size_t kEntryNameBytes = kMyDbNameCapacity;

// What the user may type as an entry's names. The device is a device type:
// the file has room for 16 bytes, but the browser lists and the code editor
// show a type in the 8 bytes of the code list's types, so no more is taken.
inline constexpr RemoteInfoFields kEntryNameFields{kDeviceTypeNameCapacity, kEntryNameBytes, kEntryNameBytes};

// The names of an entry as typed, in code page 936 and cut to their fields on
// a character boundary.
struct EntryNames {
    std::string device;
    std::string brand;
    std::string model;
};
EntryNames CutEntryNames(const QString& device, const QString& brand, const QString& model);
// The same for names in code page 936 already (a factory code's or a shared remote's).
EntryNames FitEntryNames(std::string_view device, std::string_view brand, std::string_view model);

// The key slots the code editor shows for an entry on the model of `info`: one
// per key-table column (both layers with a shift layer) with its key code and
// key number; record k of the entry lies on slot k when its protocol id names a
// format of the protocol table, with that format's protocol name, its values
// and the record's key name.
std::vector<ColumnCode> EntryKeySlots(const CodeSet& info, const MyDatabaseEntry& entry);

class MyDatabaseLogic : public QObject {
    Q_OBJECT

public:
    // The box shown when the current entry is no longer in the file.
    static inline const QString kRestartText = QStringLiteral("Error Founded,please restart the program");

    struct Ports {
        TextPort& texts;
        PromptPort& prompts;
        DialogPort& dialogs;
        WaitBoxPort& waitBox;
        online::ShareClient& share;
    };

    // `sharedPage` logs in and shows the login state.
    MyDatabaseLogic(AppContext context, Ports ports, CodeBrowserLogic& browser, SharedPageLogic& sharedPage,
                    QObject* parent = nullptr);
    // An upload still running is stopped.
    ~MyDatabaseLogic() override;

    // "Add to the database": the current factory code (factory page) or the
    // current shared remote, downloaded (shared page).
    void actAddToMydataExecute();
    // A double click on the shared grid adds while adding is possible.
    void tsGrid3DblClick();
    // The current entry of the My Database page: deleted after a question,
    // copied to a new entry, renamed, edited or uploaded.
    void actDelFromMyExecute();
    void actCopyNewExecute();
    void actRenameMyExecute();
    void actEditMyExecute();
    void actonUpLoadExecute();
    bool uploading() const { return !upload_.isNull(); }

    // The user database index rebuilt from `items` and the My Database page
    // filled anew from it.
    void ReloadMyDatabase(const MyDatabaseItems& items);

private:
    void addFactoryCode();
    void addSharedCode();
    // The current entry of the My Database page in a freshly loaded copy of the
    // file; -1, after telling the user, when it is no longer there.
    int loadCurrentEntry(MyDatabaseItems& items);
    // The entry's names asked for, prefilled; false on Cancel.
    bool askNames(const MyDatabaseEntry& entry, EntryNames& names);
    // After a store: the page filled from the saved copy, or the reason the
    // file could not be written; true when it was saved.
    bool stored(const MyDatabaseStore& store, const MyDatabaseItems& items);
    void showNotSaved(const QString& reason);
    void showDuplicate(const QString& name);
    void uploadEnded(const online::ShareAnswer& answer);

    AppContext context_;
    Ports ports_;
    CodeBrowserLogic& browser_;
    SharedPageLogic& sharedPage_;
    QPointer<online::NetworkCall> upload_;
};

} // namespace app
