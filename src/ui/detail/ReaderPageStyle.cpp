/*
 * Builds the reader page's stylesheet as one string: a :root rule that sets the theme's custom
 * properties from a ReaderPageColors, followed by the fixed page rules. The rules carry %NAME%
 * placeholders for the few values that are not custom properties. css() swaps each placeholder for
 * its light or dark value and puts the font stack in for %FONT%. Every colour in the rules goes
 * either through var(--…) or through a placeholder, so one literal serves both themes, and each
 * call starts again from that untouched literal.
 */
#include "ReaderPageStyle.h"

namespace {

// The page's scroll bar floats over the content, thin, and shows only while the page scrolls or the
// pointer is at its edge: the script then switches on a sheet of its own that paints the thumb in --thumb.
// The address pill gives way long before the sender's name: at a lesser ratio the name's share of even a
// small shortfall is a fraction of a pixel, enough for the engine to cut it with an ellipsis.
// A notices row that would run off the edge is made "tight" by the script: the pills keep their icons,
// and the tracker text gives way first.
const char16_t *const pageRules = uR"CSS(
*{box-sizing:border-box}
html,body{margin:0;padding:0;background:transparent}
html{background:var(--card);overflow-y:overlay;--thumb:%THUMB%}
::-webkit-scrollbar{width:14px;height:14px;background:transparent}
::-webkit-scrollbar-track,::-webkit-scrollbar-corner{background:transparent}
::-webkit-scrollbar-thumb{min-height:40px;border:4px solid transparent;border-radius:7px;background:transparent padding-box}
::-webkit-scrollbar-thumb:hover,::-webkit-scrollbar-thumb:active{border-width:3px;background-color:%THUMBHOVER%}
body{font:13px/16px %FONT%;color:var(--text);-webkit-font-smoothing:antialiased;-webkit-user-select:text}
.page{padding:30px 0 150px}
.subj{margin:0 44px;font-size:22px;line-height:27px;font-weight:600;letter-spacing:-.3px;display:flex;align-items:center;gap:10px}
.subj .count{font-size:12px;line-height:20px;font-weight:600;color:var(--text3);background:var(--pill);border-radius:6px;padding:0 7px}
.msg{position:relative}
.msg+.msg{margin-top:14px}
.from{position:relative;margin:18px 44px 0;height:40px}
.msg.collapsed{cursor:default}
.msg.collapsed .from{margin-top:14px;padding-bottom:4px}
.msg.collapsed:hover .from{opacity:.85}
.av{position:absolute;left:0;top:0;border-radius:50%;color:#fff;font-weight:600;display:flex;align-items:center;justify-content:center}
.av img{position:absolute;inset:0;width:100%;height:100%;object-fit:cover;border-radius:inherit;background:#fff}
.name{position:absolute;left:48px;top:0;right:260px;display:flex;align-items:center;gap:8px;font-size:13px;font-weight:600;white-space:nowrap;min-width:0}
.name .nm{overflow:hidden;text-overflow:ellipsis;cursor:default;flex:0 1 auto;min-width:48px}
.apill{font-size:12px;font-weight:400;color:var(--pilltext);background:var(--pill);border-radius:10px;padding:3px 10px;line-height:14px;cursor:default;overflow:hidden;text-overflow:ellipsis;flex:0 10000 auto;min-width:0}
.apill:hover{filter:brightness(.96)}
.to{position:absolute;left:48px;top:24px;right:60px;font-size:13px;color:var(--text2);white-space:nowrap;overflow:hidden;text-overflow:ellipsis;cursor:default}
.date{position:absolute;right:56px;top:0;font-size:13px;color:var(--text2);white-space:nowrap}
.hbtn{position:absolute;top:-4px;width:24px;height:24px;display:flex;align-items:center;justify-content:center;color:var(--text2);background:none;border:none;padding:0;border-radius:6px}
.hbtn:hover{background:var(--sel)}
.ic{display:block;flex:none}
.details{display:none;margin:4px 44px 0 92px;font-size:12px;color:var(--text2)}
.details.on{display:block}
.details th{text-align:right;font-weight:500;color:var(--text3);padding:2px 10px 2px 0;vertical-align:top;white-space:nowrap}
.details td{padding:2px 0}
.details .chip{display:inline-block;background:var(--pill);border-radius:8px;padding:1px 8px;margin:0 4px 3px 0;color:var(--text)}
.mhair{height:1px;background:var(--hair);margin:0 44px}
.from+.details+.mhair{margin-top:22px}
.otp{display:flex;align-items:center;gap:16px;margin:16px 44px 6px;padding:14px 14px 15px 18px;border-radius:16px;background:%OTPBG%;box-shadow:inset 0 0 0 1px %OTPRING%;transition:background .3s,box-shadow .3s}
.otp-l{flex:1;min-width:0}
.otp-lab{display:flex;align-items:center;gap:6px;font-size:11.5px;font-weight:600;color:var(--blue);margin-bottom:9px;transition:color .3s}
.otp-hint{font-weight:400;color:var(--text3);opacity:0;transition:opacity .2s}
.otp:hover .otp-hint{opacity:1}
.otp-digits{display:flex;flex-wrap:wrap;gap:6px;border:none;background:none;padding:0;cursor:default}
.otp-d{width:34px;height:42px;border-radius:9px;background:var(--card);box-shadow:inset 0 0 0 1px var(--outline),0 1px 2px %OTPSHADOW%;display:flex;align-items:center;justify-content:center;font:600 22px ui-rounded,%FONT%;font-variant-numeric:tabular-nums;color:var(--text);transition:background .3s,color .3s,box-shadow .3s}
.otp-sep{width:6px}
.otp-digits:hover .otp-d{box-shadow:inset 0 0 0 1px var(--blue),0 1px 2px rgba(0,0,0,.05)}
.otp-digits:active{transform:scale(.98)}
.otp-copy{flex:none;display:flex;align-items:center;gap:7px;height:38px;padding:0 17px 0 15px;border-radius:19px;border:none;background:var(--blue);color:#fff;font:600 13px %FONT%;white-space:nowrap;cursor:default;transition:background .3s,transform .12s,box-shadow .3s;box-shadow:0 2px 8px rgba(63,134,247,.3)}
.otp-copy:hover{filter:brightness(1.07)}
.otp-copy:active{transform:scale(.95)}
.otp-copy i{display:flex;font-style:normal}
.otp-copy .ok{display:none}
.otp.copied{box-shadow:inset 0 0 0 1px rgba(52,196,111,.45);background:%COPIEDBG%}
.otp.copied .otp-lab{color:#22A55A}
.otp.copied .otp-copy{background:#22A55A;box-shadow:0 2px 8px rgba(34,165,90,.3)}
.otp.copied .otp-copy .cp{display:none}
.otp.copied .otp-copy .ok{display:flex;animation:otppop .4s cubic-bezier(.3,1.6,.5,1)}
.otp.copied .otp-d{color:#22A55A;box-shadow:inset 0 0 0 1.5px #34C46F;background:%COPIEDTILE%;animation:otppop .42s cubic-bezier(.3,1.6,.5,1) both;animation-delay:calc(var(--i)*40ms)}
@keyframes otppop{0%{transform:scale(.86)}60%{transform:scale(1.08)}100%{transform:scale(1)}}
.notices{display:flex;align-items:center;gap:8px;height:50px;margin:0 44px}
.trk{display:flex;align-items:center;gap:5px;font-size:12px;color:var(--text2);white-space:nowrap;min-width:0}
.trk>span{min-width:0;overflow:hidden;text-overflow:ellipsis}
.trk.click{cursor:default}
.trk.click:hover span{text-decoration:underline}
.sp{flex:1}
.pillbtn{height:34px;padding:0 16px;border-radius:17px;box-shadow:inset 0 0 0 1px var(--outline);background:var(--card);display:flex;align-items:center;gap:6px;font:13px %FONT%;color:var(--text);border:none;white-space:nowrap}
.pillbtn:hover{background:var(--sel)}
.trgroup{display:flex;align-items:center;border-radius:17px;box-shadow:inset 0 0 0 1px var(--outline);background:var(--card)}
.trgroup .trbtn{box-shadow:none;background:transparent;border-radius:17px 0 0 17px;padding-right:12px}
.trgroup .trbtn:hover{background:var(--sel)}
.langpick{position:relative;display:flex;align-items:center;gap:5px;height:34px;padding:0 12px 0 11px;border:none;border-left:1px solid var(--outline);background:transparent;border-radius:0 17px 17px 0;font:13px %FONT%;color:var(--text2);white-space:nowrap;cursor:default;transition:background .15s}
.langpick .langflag{font-size:14px;line-height:1}
.langpick:hover{background:var(--sel)}
.langpick svg{opacity:.7}
.pillbtn.busy span{opacity:.6}
.pillbtn.done{box-shadow:inset 0 0 0 1px var(--outline)}
.newsender{display:flex;align-items:center;gap:8px;margin:0 44px 10px;padding:8px 12px;border-radius:10px;background:%NSBG%;font-size:12px;color:%NSTEXT%}
.newsender button{height:24px;padding:0 10px;border-radius:12px;border:none;background:%NSBTN%;box-shadow:inset 0 0 0 1px rgba(0,0,0,.08);font:12px %FONT%;color:inherit}
.body{margin:9px 24px 0}
iframe.mail{display:block;width:100%;border:none;height:60px}
iframe.mail.html{background:#FFFFFF}
body.dark iframe.mail.html{border-radius:14px;box-shadow:0 0 0 1px rgba(255,255,255,.07),0 10px 30px rgba(0,0,0,.35)}
body.dark iframe.mail.html.dark{box-shadow:0 0 0 1px rgba(255,255,255,.07)}
iframe.mail.dark{filter:invert(.92) hue-rotate(180deg)}
.loading{padding:18px 20px}
.loading .bar{height:12px;border-radius:4px;background:var(--pill);margin-bottom:10px;width:96%;animation:pulse 1.2s ease-in-out infinite}
@keyframes pulse{50%{opacity:.5}}
.atts{display:flex;flex-wrap:wrap;gap:8px;margin:14px 44px 0}
.att{display:flex;align-items:center;gap:10px;height:48px;padding:0 8px 0 12px;border-radius:12px;box-shadow:inset 0 0 0 1px var(--outline);background:var(--card);min-width:220px;max-width:320px;cursor:default;color:var(--text2)}
.att:hover{background:var(--sel)}
.at{display:flex;flex-direction:column;min-width:0;flex:1}
.an{font-size:12.5px;color:var(--text);white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
.as{font-size:11px;color:var(--text3)}
.ab{width:26px;height:26px;border:none;background:none;border-radius:7px;color:var(--text2);display:flex;align-items:center;justify-content:center}
.ab:hover{background:var(--pill)}
::selection{background:rgba(63,134,247,.25)}
@media (max-width:560px){.name{right:60px}.from{height:60px}.date{right:auto;left:48px;top:43px;font-size:12px;color:var(--text3)}}
@media (max-width:520px){.otp{flex-wrap:wrap;margin:14px 16px 6px}.otp-copy{width:100%;justify-content:center}}
.notices.tight .pillbtn{padding:0 10px}
.notices.tight .pillbtn span{display:none}
@media (max-width:480px){.pillbtn{padding:0 10px}.pillbtn span{display:none}.trk{min-width:0;overflow:hidden;text-overflow:ellipsis}}
@media (max-width:420px){.apill{display:none}}
)CSS";

} // namespace

namespace ReaderPageStyle {

// Returns the :root variables followed by the themed rules. The :root block holds the nine colours
// taken from `colors` plus --blue, which is fixed and so the same on light and dark pages; the
// rules read all ten through var(). Nothing is cached, so a change of colours needs another call.
QString css(const ReaderPageColors &colors)
{
    // A plain pointer to the static hexString, bound once so each of the nine arguments below
    // reads as hex(field).
    const auto hex = ReaderPageColors::hexString;
    // The multi-argument arg() fills %1 to %9 in a single pass, so an inserted colour string is
    // never itself searched for markers. The pairs are positional: text→--text, text2→--text2,
    // text3→--text3, hair→--hair, outline→--outline, pill→--pill, pillText→--pilltext,
    // card→--card, selection→--sel. Reordering the arguments without moving the markers would swap
    // colours with no error.
    QString css = u":root{--text:%1;--text2:%2;--text3:%3;--hair:%4;--outline:%5;--pill:%6;--pilltext:%7;"
                  "--card:%8;--sel:%9;--blue:#3F86F7}"_qs.arg(hex(colors.text), hex(colors.text2), hex(colors.text3),
                                                               hex(colors.hair), hex(colors.outline), hex(colors.pill),
                                                               hex(colors.pillText), hex(colors.card),
                                                               hex(colors.selection));
    // A fresh copy of the literal: replace() edits this copy, so the shared literal keeps its
    // placeholders for the next call.
    QString rules = QString::fromUtf16(pageRules);
    // Picks the first or second value of each pair below. The :root variables already carry the
    // colours passed in, so this flag is the only theme switch inside the fixed rules.
    const bool dark = colors.isDark;
    // Ten placeholder/value pairs, each value a literal chosen by `dark`. Each name is closed by a
    // percent sign on both sides, so %THUMB% cannot match inside %THUMBHOVER%: the text
    // "%THUMBHOVER%" contains "%THUMB" but never "%THUMB%". No value contains a percent sign, so
    // an inserted value is never taken for a later placeholder, and the order of the pairs does
    // not matter.
    const std::pair<const char16_t *, const char16_t *> themed[] = {
        {u"%OTPBG%", dark ? u"linear-gradient(135deg,rgba(63,134,247,.08),rgba(255,255,255,.03))"
                          : u"linear-gradient(135deg,#F1F6FF,#F7F3FF)"},
        {u"%OTPRING%", dark ? u"rgba(255,255,255,.07)" : u"rgba(63,134,247,.16)"},
        {u"%OTPSHADOW%", dark ? u"rgba(0,0,0,.3)" : u"rgba(0,0,0,.05)"},
        {u"%COPIEDBG%", dark ? u"rgba(52,196,111,.09)" : u"#F1FBF5"},
        {u"%COPIEDTILE%", dark ? u"rgba(52,196,111,.13)" : u"#FFFFFF"},
        {u"%NSBG%", dark ? u"rgba(217,164,0,.16)" : u"#FFF6D6"},
        {u"%NSTEXT%", dark ? u"#F2D47A" : u"#7A5B00"},
        {u"%NSBTN%", dark ? u"rgba(255,255,255,.12)" : u"#fff"},
        {u"%THUMB%", dark ? u"rgba(255,255,255,.28)" : u"rgba(0,0,0,.28)"},
        {u"%THUMBHOVER%", dark ? u"rgba(255,255,255,.45)" : u"rgba(0,0,0,.45)"},
    };
    // QString::replace changes every occurrence, so a placeholder used more than once is filled
    // everywhere, and a pair whose placeholder is absent from the rules changes nothing. The
    // structured binding unpacks each std::pair into its two UTF-16 literals.
    for (const auto &[placeholder, value] : themed)
        rules.replace(QString::fromUtf16(placeholder), QString::fromUtf16(value));
    // %FONT% is the one placeholder that does not depend on the theme. It appears six times (body,
    // code digits, copy button, pill buttons, language picker and banner button), and this single
    // replace() fills all of them. The :root block is built by arg() and holds no %FONT%, so only
    // `rules` needs searching.
    rules.replace(u"%FONT%"_qs, fontStack());
    // The :root block goes first, so in the sheet's text the variables come before every rule that
    // reads them.
    return css + rules;
}

// The same string that css() puts in for %FONT%. Returning it from one function keeps the page's
// text and every other caller on one family list.
QString fontStack()
{
    // Inter comes first, and the generic sans-serif family is the fallback when the engine has no
    // Inter.
    return u"Inter,sans-serif"_qs;
}

} // namespace ReaderPageStyle
