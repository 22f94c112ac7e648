/*
 * Builds the sign-in screen's texts for one language, each field chosen by localized from an
 * English and a Chinese literal.
 */
#include "UI/SignIn/SignInTexts.h"

#include "UI/Shared/Localized.h"

SignInTexts SignInTexts::in(AppLanguage language)
{
    SignInTexts texts;
    texts.tagline = localized(language, u"some torrels are worth", u"有些torrel值得");
    texts.taglineEnd = localized(language, u"keeping.", u"守护。");
    texts.email = localized(language, u"email", u"邮箱");
    texts.password = localized(language, u"password", u"密码");
    texts.signIn = localized(language, u"sign in", u"登录");
    // The sign-in button's label while a sign-in is under way.
    texts.signingIn = localized(language, u"signing in…", u"正在登录…");
    texts.createAccount = localized(language, u"create account", u"创建账号");
    texts.forgotPassword = localized(language, u"forgot password", u"忘记密码");
    texts.terms = localized(language, u"by signing in you agree to the terms and privacy policy.",
                            u"登录即表示你同意服务条款和隐私政策。");
    return texts;
}
