/*
 * Trims the General page's web-address field, bounds it to a 128-byte field and hands the address
 * to the prompts port, with a warning showing it when opening fails.
 */
#include "app/web_page.h"

#include "app/login_model.h"
#include "base/fixed_field.h"
#include "base/text_conv.h"
#include "i18n/string_table.h"

std::wstring WebAddressOfField(std::wstring_view strField) {
    char szUrl[128] = {};
    zv::CopyToField(szUrl, zv::WideToOem(TrimWide(strField)));
    return zv::AnsiToWide(zv::FieldText(szUrl));
}

bool OpenWebPage(IPrompts& prompts, const std::wstring& strUrl) {
    if (prompts.OpenUrl(strUrl)) return true;
    prompts.Box(BoxKind::Warning, LoadStrId(199) + L"\n" + strUrl);
    return false;
}
