#!/usr/bin/python3
"""Reads every reader page given on the command line with html5lib (an HTML5 parser independent of the
one the page builder uses) and fails on any event handler the builder did not write, any script, object,
embed, frame or plug-in element, any javascript:, vbscript: or data:text address, and any vector picture
outside a picture shown as an image, in the page or in the documents of its mail frames."""

import re
import sys

import html5lib

TOKEN = r"'m\d+'"
SCRIPT_STRING = r"'(?:[^'\\\n]|\\.)*'"
GENERATED = re.compile(
    r"^(?:FC\.post\('[a-z]+'," + TOKEN + r"\)"
    r"|(?:event\.stopPropagation\(\);)?FC\.post\('(?:att|attql|attsave)'," + TOKEN + r",\{i:\d+\}\)"
    r"|FC\.(?:toggle|dark|shot|copyCode)\(" + TOKEN + r"\)"
    r"|FC\.expand\(this\)"
    r"|(?:if\(event\.detail===0\))?FC\.langMenu\(event," + TOKEN + r",this\)"
    r"|FC\.addr\(event," + SCRIPT_STRING + "," + SCRIPT_STRING + r"\))$")
FORBIDDEN_ELEMENTS = {"script", "object", "embed", "frame", "frameset", "iframe", "applet", "portal"}
# SVG animations set the attribute they name: an event handler or a link is as good as written.
ANIMATIONS = {"set", "animate", "animatetransform", "animatemotion"}
BAD_SCHEMES = ("javascript:", "vbscript:", "livescript:", "data:text")
# Attributes a browser reads as an address (SVG animation values included); prose such as a title may
# mention a scheme without harm.
URL_ATTRIBUTES = {"href", "src", "action", "formaction", "background", "poster", "srcset", "data", "code",
                  "codebase", "cite", "longdesc", "usemap", "lowsrc", "dynsrc", "ping", "manifest", "icon",
                  "to", "from", "values", "by", "style"}


def local(tag):
    return tag.rsplit("}", 1)[-1].lower() if isinstance(tag, str) else ""


def squeezed(value):
    return "".join(c for c in value if ord(c) > 0x20 and not 0x7F <= ord(c) <= 0x9F).lower()


def check_urls(element, where, problems):
    for name, value in element.attrib.items():
        if local(name) not in URL_ATTRIBUTES:
            continue
        text = squeezed(value)
        if text.startswith(BAD_SCHEMES) or any(f"url({s}" in text or f"url('{s}" in text or f'url("{s}' in text
                                               for s in BAD_SCHEMES):
            problems.append(f"{where}: <{local(element.tag)} {local(name)}={value!r}>")
        # A vector picture is a document that runs script anywhere but where it is shown as an image.
        shown_as_image = (local(element.tag), local(name)) in {("img", "src"), ("image", "href")}
        if text.startswith("data:image/svg") and not shown_as_image:
            problems.append(f"{where}: vector picture in <{local(element.tag)} {local(name)}>")


def check_frame(document, where, problems):
    root = html5lib.parse(document, treebuilder="etree", namespaceHTMLElements=False)
    for element in root.iter():
        tag = local(element.tag)
        if tag in FORBIDDEN_ELEMENTS:
            problems.append(f"{where}: <{tag}> element")
        if tag == "meta" and element.get("http-equiv", "").lower() == "refresh":
            problems.append(f"{where}: refresh")
        if tag == "base" and element.get("href") is not None:
            problems.append(f"{where}: base address")
        for name in element.attrib:
            if local(name).startswith("on"):
                problems.append(f"{where}: handler {local(name)} on <{tag}>")
        if tag in ANIMATIONS:
            target = element.get("attributeName", element.get("attributename", "")).strip().lower()
            if target.startswith("on") or target.rsplit(":", 1)[-1] == "href":
                problems.append(f"{where}: <{tag}> sets {target}")
        check_urls(element, where, problems)


def check_page(path):
    problems = []
    with open(path, encoding="utf-8") as f:
        root = html5lib.parse(f.read(), treebuilder="etree", namespaceHTMLElements=False)
    policy = ""
    for meta in root.iter("meta"):
        if meta.get("http-equiv", "").lower() == "content-security-policy":
            policy = meta.get("content", "")
    nonce = re.search(r"'nonce-([A-Za-z0-9_-]{16,})'", policy)
    if not nonce:
        problems.append(f"{path}: no nonce in the page policy")
    frames = 0
    for element in root.iter():
        tag = local(element.tag)
        if tag == "script":
            if not nonce or element.get("nonce") != nonce.group(1):
                problems.append(f"{path}: script without the page's nonce")
        elif tag == "iframe":
            frames += 1
            if "allow-scripts" in element.get("sandbox", "allow-scripts") or element.get("src") is not None:
                problems.append(f"{path}: frame {frames} may run scripts or load a page")
            check_frame(element.get("srcdoc", ""), f"{path} frame {frames}", problems)
        elif tag in FORBIDDEN_ELEMENTS:
            problems.append(f"{path}: <{tag}> element in the page")
        for name, value in element.attrib.items():
            if local(name).startswith("on") and not GENERATED.match(value):
                problems.append(f"{path}: handler not written by the page: {local(name)}={value!r}")
        check_urls(element, path, problems)
    return problems


def main():
    problems = [p for path in sys.argv[1:] for p in check_page(path)]
    for problem in problems:
        print(problem)
    print(f"{len(sys.argv) - 1} pages read, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
