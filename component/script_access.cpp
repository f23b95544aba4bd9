/*
 * Turns a movie's URL request into a command for its container, or drops it. The URL's scheme is
 * tested first, then the script access setting, and what passes both goes from UTF-8 to UTF-16
 * through QString.
 */
#include "component/script_access.h"

#include "base/text.h"

#include <QString>

namespace control {

std::u16string utf16FromUtf8(const std::string& text) {
    QString converted = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return std::u16string(reinterpret_cast<const char16_t*>(converted.utf16()),
                          static_cast<std::size_t>(converted.size()));
}

std::string utf8FromUtf16(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

std::optional<FsCommand> commandForRequest(const std::string& url, const std::string& target,
                                           const std::u16string& allowScriptAccess) {
    static constexpr std::string_view prefix = "fscommand:";
    if (!base::startsWithIgnoringCase(url, prefix)) return std::nullopt;
    // Local movies are of the container's own domain, so "sameDomain" lets them through too.
    if (QString::fromStdU16String(allowScriptAccess)
            .compare(QLatin1String("never"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    // "FSCommand:quit" with target "now" gives command "quit" and arguments "now"; the prefix is
    // cut by length, so the rest keeps its case.
    return FsCommand{utf16FromUtf8(url.substr(prefix.size())), utf16FromUtf8(target)};
}

} // namespace control
