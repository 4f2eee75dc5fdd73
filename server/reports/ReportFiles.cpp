#include "ReportFiles.h"

#include "ReportDocument.h"

#include <libxml/parser.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>

namespace zk {
namespace {

struct DocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct SheetDeleter {
    void operator()(xsltStylesheet* sheet) const { xsltFreeStylesheet(sheet); }
};
struct PrefsDeleter {
    void operator()(xsltSecurityPrefs* prefs) const { xsltFreeSecurityPrefs(prefs); }
};
struct ContextDeleter {
    void operator()(xsltTransformContext* context) const { xsltFreeTransformContext(context); }
};

// libxml2 reports its errors through a callback; the last one says what went wrong.
QString& lastXmlError() {
    thread_local QString message;
    return message;
}

void collectXmlError(void*, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    lastXmlError() += QString::fromUtf8(text);
}

ReportError transformError(const QString& what) {
    const QString detail = lastXmlError().trimmed();
    return ReportError(detail.isEmpty() ? what : what + QStringLiteral(": ") + detail);
}

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

}  // namespace

ReportFiles ReportFiles::inCacheFolder() {
    return ReportFiles(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                       QStringLiteral("/Zelkar3"));
}

ReportFiles::ReportFiles(QString folderPath)
    : folder(std::move(folderPath)),
      document(folder + QStringLiteral("/zkreport.xml")),
      styleSheet(folder + QStringLiteral("/zkreport.xsl")),
      page(folder + QStringLiteral("/zkreport.html")) {}

void ReportFiles::makeFolder() const {
    if (!QDir().mkpath(folder)) {
        throw ReportError(QStringLiteral("the folder %1 cannot be created").arg(folder));
    }
}

void ReportFiles::remove() const {
    for (const QString& path : {document, styleSheet, page}) {
        QFile::remove(path);
    }
}

void writeFileWhole(const QString& path, const QByteArray& content) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.commit()) {
        throw ReportError(path + QStringLiteral(": ") + file.errorString());
    }
}

void transformReport(const ReportFiles& files) {
    // libxml2 sets up its globals once, before any thread parses.
    static std::once_flag initialised;
    std::call_once(initialised, xmlInitParser);
    lastXmlError().clear();
    xmlSetGenericErrorFunc(nullptr, collectXmlError);
    xsltSetGenericErrorFunc(nullptr, collectXmlError);

    const std::unique_ptr<xsltSecurityPrefs, PrefsDeleter> prefs(xsltNewSecurityPrefs());
    for (const xsltSecurityOption option :
         {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY, XSLT_SECPREF_READ_NETWORK,
          XSLT_SECPREF_WRITE_NETWORK}) {
        xsltSetSecurityPrefs(prefs.get(), option, xsltSecurityForbid);
    }
    const std::unique_ptr<xsltStylesheet, SheetDeleter> sheet(xsltParseStylesheetFile(
        reinterpret_cast<const xmlChar*>(nativePath(files.styleSheet).constData())));
    if (!sheet) {
        throw transformError(
            QStringLiteral("the style sheet %1 cannot be read").arg(files.styleSheet));
    }
    const std::unique_ptr<xmlDoc, DocDeleter> document(
        xmlReadFile(nativePath(files.document).constData(), nullptr,
                    XML_PARSE_NONET | XML_PARSE_COMPACT | XML_PARSE_HUGE));
    if (!document) {
        throw transformError(QStringLiteral("the report %1 cannot be read").arg(files.document));
    }
    const std::unique_ptr<xsltTransformContext, ContextDeleter> context(
        xsltNewTransformContext(sheet.get(), document.get()));
    if (!context || xsltSetCtxtSecurityPrefs(prefs.get(), context.get()) != 0) {
        throw transformError(QStringLiteral("the report cannot be transformed"));
    }
    const std::unique_ptr<xmlDoc, DocDeleter> page(xsltApplyStylesheetUser(
        sheet.get(), document.get(), nullptr, nullptr, nullptr, context.get()));
    if (!page || context->state != XSLT_STATE_OK) {
        throw transformError(QStringLiteral("the report cannot be transformed"));
    }
    // Written beside the page and renamed over it once whole.
    const QString part = files.page + QStringLiteral(".part");
    const bool written =
        xsltSaveResultToFilename(nativePath(part).constData(), page.get(), sheet.get(), 0) >= 0;
    if (!written ||
        std::rename(nativePath(part).constData(), nativePath(files.page).constData()) != 0) {
        QFile::remove(part);
        throw transformError(QStringLiteral("the page %1 cannot be written").arg(files.page));
    }
}

}  // namespace zk
