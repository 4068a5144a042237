#include "ReaderPageScript.h"

namespace {

// The engine restyles the page's scroll bar only when a style sheet changes, not when a class does, so the
// thumb is shown and hidden by switching a sheet of its own on and off.
//
// "ready" tells the host the page is drawn as it will stay: the window's load event comes after every
// mail frame's, each frame is fitted again at the page's final width, and two animation frames pass with
// no fitting pending, so the engine has painted the fitted sizes. A frame whose content keeps resizing
// holds it back for at most maxFrames. The page's own address goes with it, so that a late message from
// a page already replaced is not taken for the new one's, and the viewport's size, so that the host
// knows a page drawn before its view was resized is not drawn yet, and the page's height (its extent),
// which the host waits to see in the engine's own report of the content it has put on screen; every
// resize after the load settles and says "ready" again, the latest settling superseding the ones still
// waiting.
//
// fit() writes zoom and height only when they changed, at most once per animation frame (later()):
// resetting them on every call made the frame lay out again and set off its own size observer. The zoom
// is compared as a number: the engine reads "0.800" back as "0.8". A scroll height is never less than
// the frame's own height, so once the frame holds its content, adding the 2-pixel margin again on every
// fit would grow it without end; so a new width measures again from the frame's first height, which lets a
// widened frame shrink to its text. The page is briefly shorter while it measures, which would pull the
// reader's scroll position up; it is put back.
//
// Each mail frame's size observer is made by the frame's own window: one made by the page, watching
// elements of another document, is checked before that document's layout is done and reported "loop
// limit exceeded" on the console at every redraw.
//
// restyle() swaps the page's style sheet and each mail frame's look in place at an appearance switch;
// shotBegin(), shotScroll() and shotEnd() let the message picture scroll through a message with the
// scroll bar kept hidden.
//
// paper() tells the host where an HTML message's white paper lies in the last footBand pixels of the view,
// where the host lays its fade: over the paper the fade turns white instead of laying the card's colour
// across it. It reports only when that place changes.
//
// A mail document's named elements shadow its own properties (<img name="addEventListener"> makes
// document.addEventListener that image), so everything read from a mail frame's document or elements goes
// through the page's own prototypes, taken before any mail loads. Links are every element a browser
// follows: HTML a and area, and SVG a with href or xlink:href.
const char16_t *const script = uR"JS(
(function(){
var queue=[],bridge=null,maxFrames=120,scrollEdge=16,footBand=96,settling=0,loaded=false,quiet=false;
var own=function(o,n){var p=Object.getOwnPropertyDescriptor(o,n);return p.get||p.value;},
  use=function(f){return function(x){return f.apply(x,Array.prototype.slice.call(arguments,1));};},
  dBody=use(own(Document.prototype,'body')),dRoot=use(own(Document.prototype,'documentElement')),
  dHead=use(own(Document.prototype,'head')),dImages=use(own(Document.prototype,'images')),
  dState=use(own(Document.prototype,'readyState')),dView=use(own(Document.prototype,'defaultView')),dById=use(own(Document.prototype,'getElementById')),
  dMake=use(own(Document.prototype,'createElement')),dWalker=use(own(Document.prototype,'createTreeWalker')),
  listen=use(own(EventTarget.prototype,'addEventListener')),nType=use(own(Node.prototype,'nodeType')),
  nParent=use(own(Node.prototype,'parentElement')),nBase=use(own(Node.prototype,'baseURI')),
  eName=use(own(Element.prototype,'localName')),eAttr=use(own(Element.prototype,'getAttribute')),
  eAttrNS=use(own(Element.prototype,'getAttributeNS')),xlink='http://www.w3.org/1999/xlink';
var linkOf=function(n){for(;n&&nType(n)===1;n=nParent(n)){var t=eName(n);if(t!=='a'&&t!=='area')continue;
  var v=eAttr(n,'href');if(v===null)v=eAttrNS(n,xlink,'href');if(v===null)continue;
  try{return {url:new URL(v,nBase(n)).href};}catch(e){return {url:null};}}return null;};
if(typeof QWebChannel!=='undefined'&&window.qt&&qt.webChannelTransport){
  new QWebChannel(qt.webChannelTransport,function(ch){bridge=ch.objects.reader;queue.splice(0).forEach(function(m){bridge.postMessage(m);});});
}
requestAnimationFrame(function(){requestAnimationFrame(function(){FC.post('shown','');});});
var FC=window.FC={
  nodes:{},
  post:function(act,id,extra){var m={act:act,id:id};if(extra){for(var k in extra)m[k]=extra[k];}if(bridge)bridge.postMessage(m);else queue.push(m);},
  frame:function(t){var fs=document.querySelectorAll('iframe.mail');for(var i=0;i<fs.length;i++){if(fs[i].dataset.id===t)return fs[i];}return null;},
  fit:function(f){try{
    var d=f.contentDocument;if(!d||!f.clientWidth)return;
    var r=dRoot(d),b=dBody(d),w=f.clientWidth;if(!r||!b)return;
    var sy=window.scrollY;
    if(f._w!==w){f._w=w;b.style.zoom='';if(f._h!==undefined){f._h=undefined;f.style.height='';}}
    var z=parseFloat(b.style.zoom)||1;
    var cw=Math.max(r.scrollWidth,b.scrollWidth)*z;
    if(cw>w+4){var want=(w/(cw/z)).toFixed(3);if(Math.abs(z-want)>0.0005)b.style.zoom=want;}
    var m=Math.ceil(Math.max(r.scrollHeight,b.scrollHeight,b.offsetHeight));
    if(f._h!==undefined&&m<=f.clientHeight)return;
    var h=m+2;if(f._h!==h){f._h=h;f.style.height=h+'px';}
    if(window.scrollY!==sy)window.scrollTo(window.scrollX,sy);
  }catch(e){}},
  settle:function(){var run=++settling,calm=0,frames=0,fs=Array.prototype.slice.call(document.querySelectorAll('iframe.mail'));
    fs.forEach(FC.fit);
    var wait=function(){requestAnimationFrame(function(){if(run!==settling)return;
      calm=fs.some(function(f){return f._pending;})?0:calm+1;
      if(calm<2&&++frames<maxFrames)wait();else{FC.post('ready','',{url:location.href,width:innerWidth,height:innerHeight,extent:Math.max(innerHeight,document.documentElement.scrollHeight)});FC.paper();}
    });};
    wait();},
  later:function(f){if(f._pending)return;f._pending=true;requestAnimationFrame(function(){f._pending=false;FC.fit(f);});},
  watch:function(f){
    var prepare=function(){try{
      var d=f.contentDocument;if(!d)return;
      FC.fit(f);
      var RO=dView(d)&&dView(d).ResizeObserver;
      if(RO){var o=new RO(function(){FC.later(f);});o.observe(dRoot(d));if(dBody(d))o.observe(dBody(d));}
      var imgs=dImages(d);for(var i=0;i<imgs.length;i++)listen(imgs[i],'load',function(){FC.later(f);});
      listen(d,'click',function(e){var l=null;try{l=linkOf(e.target);}catch(x){}
        if(l){e.preventDefault();if(l.url)FC.post('link','',{url:l.url});}},true);
    }catch(e){}};
    f.addEventListener('load',prepare);
    try{if(f.contentDocument&&dState(f.contentDocument)==='complete')prepare();}catch(e){}
  },
  copyCode:function(t){var c=document.getElementById('otp-'+t);if(!c)return;FC.post('copycode',t);
    c.classList.remove('copied');void c.offsetWidth;c.classList.add('copied');
    var l=c.querySelector('.otp-copy span');if(l)l.textContent='Copied';
    clearTimeout(c._timer);c._timer=setTimeout(function(){c.classList.remove('copied');if(l)l.textContent='Copy code';},2400);},
  toggle:function(t){var d=document.getElementById('d-'+t);if(d)d.classList.toggle('on');},
  dark:function(t){var f=FC.frame(t);if(!f)return;var on=f.classList.toggle('dark');
    try{var d=f.contentDocument,s=dById(d,'fc-dark');
      if(on&&!s){s=dMake(d,'style');s.id='fc-dark';s.textContent='img,video,picture,[style*="background-image"]{filter:invert(1) hue-rotate(180deg)}';dHead(d).appendChild(s);}
      else if(!on&&s)s.remove();}catch(e){}
    FC.post('dark',t);FC.paper();},
  shot:function(t){var s=null,ss=document.querySelectorAll('section.msg');for(var i=0;i<ss.length;i++){if(ss[i].dataset.id===t)s=ss[i];}
    if(!s)return;var r=s.getBoundingClientRect();FC.post('shot',t,{x:r.left+window.scrollX,y:r.top+window.scrollY,w:r.width,h:r.height});},
  shotBegin:function(){quiet=true;bars.sheet.disabled=true;return [scrollX,scrollY,innerHeight,Math.max(innerHeight,root.scrollHeight)];},
  shotScroll:function(y){window.scrollTo(scrollX,y);return scrollY;},
  shotEnd:function(x,y){if(x!==undefined)window.scrollTo(x,y);setTimeout(function(){quiet=false;});},
  addr:function(e,email,name){e.stopPropagation();FC.post('addr','',{email:email,name:name});},
  expand:function(s){s.classList.remove('collapsed');FC.post('expand',s.dataset.id);},
  collect:function(t){var f=FC.frame(t),out=[],list=[];if(!f)return out;
    try{var d=f.contentDocument,w=dWalker(d,dBody(d),NodeFilter.SHOW_TEXT),n;
      while((n=w.nextNode())&&list.length<600){var p=n.parentNode&&n.parentNode.nodeName;
        if(p==='STYLE'||p==='SCRIPT'||p==='TITLE')continue;if(!/\p{L}{2,}/u.test(n.nodeValue))continue;list.push(n);out.push(n.nodeValue);}
    }catch(e){}
    FC.nodes[t]=list;return out;},
  apply:function(t,texts){var list=FC.nodes[t]||[];for(var i=0;i<list.length;i++){if(texts[i]==null)continue;var n=list[i];
      if(n._saved===undefined)n._saved=n.nodeValue;n._tr=texts[i];n.nodeValue=texts[i];}
    var f=FC.frame(t);if(f)FC.fit(f);},
  has:function(t){return (FC.nodes[t]||[]).some(function(n){return n._tr!==undefined&&n.isConnected;});},
  label:function(t,text){var b=document.querySelector('[data-tr="'+t+'"]');var s=b&&b.querySelector('span');if(s)s.textContent=text;FC.notices();return b;},
  notices:function(){document.querySelectorAll('.notices').forEach(function(n){n.classList.remove('tight');
    var t=n.querySelector('.trk>span');if(n.scrollWidth>n.clientWidth||(t&&t.scrollWidth>t.clientWidth))n.classList.add('tight');});},
  restore:function(t){(FC.nodes[t]||[]).forEach(function(n){if(n._saved!==undefined)n.nodeValue=n._saved;});
    var b=FC.label(t,'Translate');if(b)b.classList.remove('done');},
  translating:function(t,on){var b=FC.label(t,on?'Translating\u2026':'Translate');if(b)b.classList.toggle('busy',!!on);},
  translated:function(t,language){(FC.nodes[t]||[]).forEach(function(n){if(n._tr!==undefined)n.nodeValue=n._tr;});
    var b=FC.label(t,'Translated to '+language);if(b){b.classList.remove('busy');b.classList.add('done');}},
  langMenu:function(e,t,b){e.preventDefault();e.stopPropagation();var r=b.getBoundingClientRect();
    FC.post('langMenu',t,{x:r.left,y:r.top,w:r.width,h:r.height});},
  restyle:function(css,scheme,looks){var st=document.getElementById('fc-style'),m=document.querySelector('meta[name="color-scheme"]');
    if(st)st.textContent=css;if(m)m.setAttribute('content',scheme);
    document.body.classList.remove('light','dark');document.body.classList.add(scheme);thumb();
    document.querySelectorAll('iframe.mail').forEach(function(f){var l=looks[f.classList.contains('html')?'html':'plain'];
      try{var d=f.contentDocument,s=dById(d,'fc-look'),n=dById(d,'fc-scheme');if(s)s.textContent=l.css;if(n)n.setAttribute('content',l.scheme);}catch(e){}});
    FC.settle();},
  setLang:function(name,flag){document.querySelectorAll('.langname').forEach(function(e){e.textContent=name;});
    document.querySelectorAll('.langflag').forEach(function(e){e.textContent=flag;});FC.notices();}
};
document.querySelectorAll('iframe.mail').forEach(FC.watch);
FC.notices();
window.addEventListener('resize',function(){document.querySelectorAll('iframe.mail').forEach(FC.later);FC.notices();if(loaded)FC.settle();});
var root=document.documentElement,bars=document.createElement('style'),hideBars=0;
function thumb(){var off=!bars.sheet||bars.sheet.disabled;
  bars.textContent='::-webkit-scrollbar-thumb{background-color:'+getComputedStyle(root).getPropertyValue('--thumb')+'}';
  if(bars.sheet)bars.sheet.disabled=off;}
document.head.appendChild(bars);thumb();bars.sheet.disabled=true;
var showBars=function(){if(quiet)return;bars.sheet.disabled=false;clearTimeout(hideBars);hideBars=setTimeout(function(){bars.sheet.disabled=true;},900);};
window.addEventListener('scroll',showBars,{passive:true});
var paperShown='';
var paper=function(){var h=innerHeight,out={x:0,y:0,w:0,h:0};
  document.querySelectorAll('iframe.mail.html:not(.dark)').forEach(function(f){var r=f.getBoundingClientRect();
    var top=Math.max(r.top,h-footBand),bottom=Math.min(r.bottom,h);
    if(bottom>top&&r.width>out.w)out={x:r.left,y:top,w:r.width,h:bottom-top};});
  var key=[out.x,out.y,out.w,out.h].map(Math.round).join();
  if(key!==paperShown){paperShown=key;FC.post('paper','',out);}};
FC.paper=paper;
window.addEventListener('scroll',paper,{passive:true});
window.addEventListener('resize',paper);
document.addEventListener('mousemove',function(e){if(e.clientX>=root.clientWidth-scrollEdge)showBars();});
window.addEventListener('load',function(){loaded=true;FC.settle();});
})();
)JS";

} // namespace

namespace ReaderPageScript {

QString source()
{
    return QString::fromUtf16(script);
}

} // namespace ReaderPageScript
