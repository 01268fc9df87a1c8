// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/Scanner.h"

#include <sane/sane.h>

namespace scanner {

namespace {

// SANE started for the length of one use and stopped after it.
class Session {
public:
    // Each call to devices() and scanPage() makes one Session on the stack, so SANE runs only
    // while that call runs. m_started records whether sane_init succeeded, and the destructor
    // calls sane_exit only in that case.
    Session() { m_started = sane_init(nullptr, nullptr) == SANE_STATUS_GOOD; }
    ~Session() {
        if (m_started)
            sane_exit();
    }
    // Copying is deleted so that no second object can call sane_exit for the same sane_init.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    bool started() const { return m_started; }

private:
    bool m_started = false;
};

// sane_strstatus gives SANE's own text for a status, decoded with the local 8-bit codec like the
// other SANE strings here.
QString statusText(SANE_Status status) {
    return QString::fromLocal8Bit(sane_strstatus(status));
}

// The page's bytes as a picture: grey or colour, 8 bits a sample, or black and white (1 bit).
std::optional<QImage> imageOf(const SANE_Parameters& p, const QByteArray& bytes, QString* error) {
    // The number of lines comes from the byte total, and integer division drops a partial last
    // line. For example, 10,000 bytes at 3,000 bytes a line give 3 lines, and the remaining 1,000
    // bytes are ignored. A bytes_per_line of zero or less gives 0 lines, so there is no division
    // by zero.
    const int perLine = p.bytes_per_line;
    const int lines = perLine > 0 ? int(bytes.size() / perLine) : 0;
    if (p.pixels_per_line <= 0 || lines <= 0) {
        *error = QStringLiteral("Lo scanner non ha inviato alcuna immagine.");
        return std::nullopt;
    }
    // A QImage built over `data` borrows the caller's buffer, so each branch returns copy() to
    // give the picture its own pixels.
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    if (p.format == SANE_FRAME_GRAY && p.depth == 8)
        return QImage(data, p.pixels_per_line, lines, perLine, QImage::Format_Grayscale8).copy();
    if (p.format == SANE_FRAME_RGB && p.depth == 8)
        return QImage(data, p.pixels_per_line, lines, perLine, QImage::Format_RGB888).copy();
    if (p.format == SANE_FRAME_GRAY && p.depth == 1) {
        // SANE's line art has 1 for black; a mono picture's first colour is black too.
        QImage image(data, p.pixels_per_line, lines, perLine, QImage::Format_Mono);
        // Format_Mono reads a 0 bit as colour 0 and a 1 bit as colour 1, so this table shows
        // SANE's 1 bits as black.
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        return image.copy();
    }
    *error = QStringLiteral("Il formato di scansione dello scanner non è gestito: scegliere "
                            "scala di grigi o colori a 8 bit.");
    // Any other pairing ends here, for example 16-bit samples or a frame format other than
    // single-pass grey or RGB.
    return std::nullopt;
}

} // namespace

// SANE_TRUE asks sane_get_devices for local devices only. On any failure the list comes back empty
// rather than reporting an error.
QList<Device> devices() {
    Session session;
    QList<Device> found;
    const SANE_Device** list = nullptr;
    if (!session.started() || sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || !list)
        return found;
    // SANE's array ends with a null pointer. Its strings are copied into QStrings before the
    // Session's destructor calls sane_exit. The description joins vendor and model with one space.
    for (int i = 0; list[i]; ++i)
        found << Device{QString::fromLocal8Bit(list[i]->name),
                        QStringLiteral("%1 %2").arg(QString::fromLocal8Bit(list[i]->vendor),
                                                    QString::fromLocal8Bit(list[i]->model))};
    return found;
}

// `error` is written on every failure path, so the caller must pass a valid pointer.
std::optional<QImage> scanPage(const QString& device, QString* error) {
    Session session;
    if (!session.started()) {
        *error = QStringLiteral("Impossibile avviare la gestione degli scanner (SANE).");
        return std::nullopt;
    }
    SANE_Handle handle = nullptr;
    // The QByteArray keeps the encoded name alive for the constData() pointer that sane_open
    // reads.
    const QByteArray name = device.toLocal8Bit();
    if (const SANE_Status s = sane_open(name.constData(), &handle); s != SANE_STATUS_GOOD) {
        *error = QStringLiteral("Impossibile aprire lo scanner %1: %2.").arg(device, statusText(s));
        return std::nullopt;
    }
    std::optional<QImage> page;
    SANE_Parameters params{};
    QByteArray bytes;
    // Each step runs only if the one before succeeded, so `status` ends up holding the first
    // failure, which the generic message below names.
    SANE_Status status = sane_start(handle);
    if (status == SANE_STATUS_GOOD)
        status = sane_get_parameters(handle, &params);
    // A first frame that is not the last means the colours come in separate passes, which imageOf
    // cannot join. The scan is refused with its own message, while `status` stays GOOD.
    if (status == SANE_STATUS_GOOD && !params.last_frame)
        *error = QStringLiteral("Lo scanner invia i colori in passaggi separati: sceglierne la "
                                "scansione a colori in un solo passaggio.");
    else if (status == SANE_STATUS_GOOD) {
        // Reads go through a 64 KiB stack buffer, and each call appends the `length` bytes SANE
        // actually delivered.
        SANE_Byte buffer[64 * 1024];
        SANE_Int length = 0;
        while ((status = sane_read(handle, buffer, sizeof buffer, &length)) == SANE_STATUS_GOOD) {
            bytes.append(reinterpret_cast<const char*>(buffer), length);
            // The size check follows the append, so `bytes` may pass kMaxPageBytes by up to one
            // buffer before the scan stops. NO_MEM serves as the marker for "too big".
            if (bytes.size() > kMaxPageBytes) {
                status = SANE_STATUS_NO_MEM;
                break;
            }
        }
        // SANE_STATUS_EOF is how sane_read signals the normal end of the frame. Any other status
        // ends the loop with no picture.
        if (status == SANE_STATUS_EOF)
            page = imageOf(params, bytes, error);
        else if (status == SANE_STATUS_NO_MEM)
            *error = QStringLiteral("La pagina scansionata è troppo grande: ridurre la "
                                    "risoluzione.");
    }
    // A specific message set above is kept. Any other failure, including sane_start or
    // sane_get_parameters failing, names the status that stopped the scan.
    if (!page && error->isEmpty())
        *error = QStringLiteral("La scansione non è riuscita: %1.").arg(statusText(status));
    // Every path after a successful sane_open reaches these two calls, even when sane_start failed
    // or the read was cut short.
    sane_cancel(handle);
    sane_close(handle);
    return page;
}

} // namespace scanner
