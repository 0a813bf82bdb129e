#pragma once

#include "fakes/FakeHttpServer.h"

#include <QByteArray>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace quorvel::fakes {

// The maker's file storage on a FakeHttpServer: the list GET "/storage/v1/file" in pages (the query's
// "nextPageToken" picks the page), upload addresses POST "/storage/v1/file" (409 for a name it holds),
// the bytes PUT "<upload host>/upload/<name>" (only counted and hashed, never kept), metadata PUT
// "/storage/v1/file/<name>/metadata" (404 for a name it does not hold), and for a name with contents
// its download address GET "/storage/v1/file/<name>" and bytes GET "/files/<name>". The storage's own
// routes ask for the bearer token (401 otherwise). Scripted and held answers apply as usual.
class FakeFileStorage {
public:
    struct Page {
        QByteArray token;  // the token that asks for this page; empty for the first
        std::vector<std::string> names;
        QByteArray next;   // the token of the page after it; empty on the last
    };
    struct Upload {
        std::string name;
        qint64 size = 0;
        QByteArray sha256;  // raw digest
        QByteArray contentType;
        QByteArray authorization;
    };
    struct Metadata {
        std::string name;
        QByteArray body;
    };

    // Bytes go to `uploadHost` when given, else to the storage's own server.
    explicit FakeFileStorage(FakeHttpServer& server, FakeHttpServer* uploadHost = nullptr);

    static QByteArray listPath() { return "/storage/v1/file"; }
    QByteArray uploadPath(const std::string& name) const;  // on the upload host
    static QByteArray metadataPath(const std::string& name);

    // The token the storage takes: "Bearer " and this.
    QByteArray accessToken = "acc.T0ken+/=";
    std::vector<Page> pages;  // none: one empty page
    bool listed = true;       // false: the list answers 404, as for an account that stored nothing
    std::set<std::string> stored;
    std::map<std::string, QByteArray> contents;  // what a download of the name gets

    const std::vector<Upload>& uploads() const { return uploads_; }
    const std::vector<Metadata>& metadata() const { return metadata_; }
    std::vector<std::string> addressRequests() const;  // the names, decoded, in order

private:
    FakeHttpResponse list(const FakeHttpRequest& request) const;
    FakeHttpResponse address(const FakeHttpRequest& request);
    FakeHttpResponse bytes(const FakeHttpRequest& request);
    FakeHttpResponse writeMetadata(const FakeHttpRequest& request);
    FakeHttpResponse downloadAddress(const FakeHttpRequest& request) const;
    bool authorized(const FakeHttpRequest& request) const;

    FakeHttpServer& server_;
    FakeHttpServer& uploadHost_;
    std::vector<Upload> uploads_;
    std::vector<Metadata> metadata_;
};

} // namespace quorvel::fakes
