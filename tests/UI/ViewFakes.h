#pragma once

#include "UI/Platform/Clipboard.h"
#include "UI/Platform/SaveDialog.h"
#include "UI/Platform/UrlOpener.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

// Records what was put on the clipboard.
class FakeClipboard final : public Clipboard
{
public:
    void setText(const QString &text) override { texts.append(text); }
    QStringList texts;
};

// Answers with a chosen path (nullopt: the user cancels) and records the names it proposed.
class FakeSaveDialog final : public SaveDialog
{
public:
    std::optional<QString> choosePath(const QString &proposedName) override
    {
        proposedNames.append(proposedName);
        return answer;
    }
    std::optional<QString> answer;
    QStringList proposedNames;
};

// Records the addresses it was asked to open.
class FakeUrlOpener final : public UrlOpener
{
public:
    void open(const QUrl &url) override { opened.append(url); }
    QList<QUrl> opened;
};
