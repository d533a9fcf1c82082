#include "service/redact.h"

#include <QList>

namespace service {

namespace {

const QByteArray hidden = QByteArrayLiteral("***");

bool isPlainKey(const QByteArray &key) {
    static const QList<QByteArray> plain = {"url", "ca_file", "username", "topic_prefix",
                                            "laser_id"};
    return plain.contains(key.toLower());
}

// mqtts://user:secret@host:8883 -> mqtts://***@host:8883
QByteArray withoutUserInfo(const QByteArray &value) {
    const int scheme = value.indexOf("://");
    const int at = value.lastIndexOf('@');
    if (scheme < 0 || at < scheme)
        return value;
    return value.left(scheme + 3) + hidden + value.mid(at);
}

QByteArray redactLine(const QByteArray &line) {
    const QByteArray body = line.trimmed();
    if (body.isEmpty() || (body.startsWith('[') && body.endsWith(']') && !body.contains('=')))
        return line;
    if (body.startsWith(';') || body.startsWith('#'))
        return body.left(1) + ' ' + hidden;
    const int equals = line.indexOf('=');
    if (equals < 0)
        return hidden;
    const QByteArray key = line.left(equals).trimmed();
    if (!isPlainKey(key))
        return line.left(equals + 1) + ' ' + hidden;
    // A trailing remark after the value may hold anything: cut at the first ';' or '#'.
    QByteArray value = line.mid(equals + 1).trimmed();
    int remark = value.indexOf(';');
    const int hash = value.indexOf('#');
    if (remark < 0 || (hash >= 0 && hash < remark))
        remark = hash;
    if (remark >= 0)
        value = value.left(remark).trimmed() + ' ' + hidden;
    return line.left(equals + 1) + ' ' + withoutUserInfo(value);
}

} // namespace

QByteArray redactPlantConfig(const QByteArray &text) {
    QByteArray out;
    out.reserve(text.size());
    int start = 0;
    // A byte-order mark is kept apart so that it never hides a section or key.
    if (text.startsWith("\xEF\xBB\xBF")) {
        out += text.left(3);
        start = 3;
    }
    while (start < text.size()) {
        int end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArray line = text.mid(start, end - start);
        const bool cr = line.endsWith('\r');
        if (cr)
            line.chop(1);
        out += redactLine(line);
        if (cr)
            out += '\r';
        if (end < text.size())
            out += '\n';
        start = end + 1;
    }
    return out;
}

} // namespace service
