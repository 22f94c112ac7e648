#pragma once

#include "App/AppLanguage.h"

#include <QMetaProperty>
#include <QString>

#include <gtest/gtest.h>

// True when the text holds a CJK ideograph.
inline bool holdsHan(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x3400 && c.unicode() <= 0x9FFF)
            return true;
    }
    return false;
}

// Checks a screen's text table, a gadget made by Texts::in(language) whose properties are its texts:
// every text is there in both languages, the English one holds no ideograph and the Chinese one does.
template <typename Texts>
void expectEveryTextInBothLanguages()
{
    const Texts english = Texts::in(AppLanguage::english);
    const Texts chinese = Texts::in(AppLanguage::chinese);
    const QMetaObject &meta = Texts::staticMetaObject;
    ASSERT_GT(meta.propertyCount(), 0);
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        SCOPED_TRACE(property.name());
        const QString en = property.readOnGadget(&english).toString();
        const QString zh = property.readOnGadget(&chinese).toString();
        EXPECT_FALSE(en.isEmpty());
        EXPECT_FALSE(holdsHan(en)) << en.toStdString();
        EXPECT_TRUE(holdsHan(zh)) << zh.toStdString();
    }
}
