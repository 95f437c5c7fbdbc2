#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the photo capture panel needs beyond QML: the deployment's QR code text and a
// private folder for its photo files.
class PhotoCaptureSupport : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // Set by the build option KELMOR_QR_TEXT.
    Q_PROPERTY(QString qrText READ qrText CONSTANT)

public:
    explicit PhotoCaptureSupport(QObject *parent = nullptr);

    static QString qrText();
    static QString folderName();

    // The folder "kelmor-captures" inside baseFolder, made for the user alone when it is
    // missing. A shared base such as the temporary folder lets anyone plant a name there, so
    // the folder is refused ("" is returned) unless it is a real directory (not a link)
    // owned by this user; its mode is narrowed to the owner when it is wider.
    Q_INVOKABLE QString prepareFolder(const QString &baseFolder) const;
};
