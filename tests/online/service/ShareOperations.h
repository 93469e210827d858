#pragma once

#include "ShareFixtures.h"
#include "TestService.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The share service's operations on a test service, served from fixtures:
//
//   ChkUser?user=&pswd=          "ok:" and the user's score, or a refusal text
//   UploadIRData (POST)          checks the upload header, then "ok:" and the
//                                new score (one more per upload), or "error:"
//                                and what is wrong
//   GetShareList                 the packed list of every fixture remote
//   GetShareFile?aid=&user=&pswd= the packed key-map text of one remote, or a
//                                refusal in the reply header
//   GetShareFileCounts           the number of fixture remotes
//
// A test replaces an operation with service.handle(ShareOperations::Path(...))
// or puts faults into it.
namespace testservice {

class ShareOperations {
public:
    // What an upload brought that the service took.
    struct Upload {
        QByteArray body; // header and text as received
        QString user;
        QString device;
        QString brand;
        QString model;
        int keyCount = 0;
    };

    // Serves the operations on `service`, which must outlive them.
    ShareOperations(TestService& service, ShareFixtures fixtures);
    ShareOperations(const ShareOperations&) = delete;
    ShareOperations& operator=(const ShareOperations&) = delete;

    // Puts every operation back in place of what a test put there.
    void serve();

    // "/sharesvr/newQUZServer.dll/" followed by the operation.
    static QString Path(const char* operation);

    const ShareFixtures& fixtures() const { return fixtures_; }
    const std::vector<Upload>& uploads() const { return uploads_; }
    // The user's current score; -1 for an unknown user.
    int score(const QString& user) const;

private:
    FixtureUser* userOf(const QString& name, const QString& password);
    ServiceAnswer checkUser(const ServiceRequest& request);
    ServiceAnswer upload(const ServiceRequest& request);
    ServiceAnswer shareFile(const ServiceRequest& request);

    TestService& service_;
    ShareFixtures fixtures_;
    std::vector<Upload> uploads_;
};

} // namespace testservice
