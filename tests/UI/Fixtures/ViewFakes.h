#pragma once

#include "UI/Desktop/Clipboard.h"
#include "UI/Desktop/SaveDialog.h"
#include "UI/Desktop/UrlOpener.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <utility>

// Records what was put on the clipboard.
class FakeClipboard final : public Clipboard
{
public:
    void setText(const QString &text) override { texts.append(text); }
    QStringList texts;
};

// Answers with a chosen path (nullopt: the user cancels) at once, or, while deferring, keeps the answer
// for answerPending(), which answers whether or not the asker still lives. Records the names it proposed.
class FakeSaveDialog final : public SaveDialog
{
public:
    void choosePath(const QString &proposedName, QObject &, Answer answerTo) override
    {
        proposedNames.append(proposedName);
        if (deferring) {
            pending.append(std::move(answerTo));
        } else {
            answerTo(answer);
        }
    }
    // Answers every dialog still up with answer.
    void answerPending()
    {
        const QList<Answer> waiting = std::exchange(pending, {});
        for (const Answer &answerTo : waiting) {
            answerTo(answer);
        }
    }
    std::optional<QString> answer;
    bool deferring = false;
    QList<Answer> pending;
    QStringList proposedNames;
};

// Records the addresses it was asked to open.
class FakeUrlOpener final : public UrlOpener
{
public:
    void open(const QUrl &url) override { opened.append(url); }
    QList<QUrl> opened;
};
