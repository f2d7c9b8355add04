"""Markup of the test service's pages.

The inbox follows the service's own markup: conversation rows with their test
ids and `norva-inbox-*` classes, the "por atender" filter with its count, and
the thread tools of the open conversation. Every text from the inbox is
escaped.
"""
from html import escape
from urllib.parse import quote

STYLE = """
* { box-sizing: border-box; }
body { margin: 0; font: 14px/1.45 system-ui, sans-serif; color: #2B1D3A; background: #FBF8F5; }
header { display: flex; gap: 16px; align-items: center; padding: 10px 20px; background: #2B1D3A; }
header a { color: #fff; text-decoration: none; }
main { padding: 20px; }
.norva-inbox { display: grid; grid-template-columns: minmax(280px, 380px) 1fr; gap: 20px; }
.norva-inbox-filters { display: flex; gap: 12px; margin-bottom: 10px; }
.norva-inbox-filters a { color: #6B5F75; }
.norva-inbox-filters a.is-active { color: #2B1D3A; font-weight: 700; }
.norva-inbox-row { display: flex; align-items: center; gap: 10px; padding: 10px; border-bottom: 1px solid #F1E6DC; cursor: pointer; background: #fff; }
.norva-inbox-row.is-selected { background: #FBF4EC; }
.norva-inbox-row[data-unread="true"] .norva-inbox-contact { font-weight: 700; }
.norva-inbox-main { flex: 1; min-width: 0; display: flex; flex-direction: column; }
.norva-inbox-message { color: #6B5F75; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
.norva-inbox-time { color: #9A8FA3; font-size: 12px; }
.norva-inbox-star { border: 0; background: none; cursor: pointer; font-size: 16px; color: #9A8FA3; }
.norva-inbox-star[aria-pressed="true"] { color: #FB5D52; }
.norva-inbox-thread { background: #fff; border: 1px solid #F1E6DC; border-radius: 12px; padding: 16px; }
.norva-inbox-thread-tools { display: flex; gap: 8px; justify-content: flex-end; }
.norva-btn { border: 1px solid #F1E6DC; background: #fff; border-radius: 8px; padding: 6px 12px; cursor: pointer; font: inherit; }
.norva-message { margin: 8px 0; padding: 8px 12px; border-radius: 10px; max-width: 70%; }
.norva-message.from-candidate { background: #FBF4EC; }
.norva-message.from-recruiter { background: #2B1D3A; color: #fff; margin-left: auto; }
.norva-reply { display: flex; gap: 8px; margin-top: 12px; }
.norva-reply input { flex: 1; padding: 6px 10px; font: inherit; }
"""

FAVICON_SVG = (
    '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">'
    '<rect width="32" height="32" rx="8" fill="#2B1D3A"/>'
    '<path d="M9 23V9l14 14V9" fill="none" stroke="#fff" stroke-width="3"/></svg>'
)


def _pdf():
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
    ]
    out = b"%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out


INFORME_PDF = _pdf()


def layout(title, body, nav=True, script=""):
    header = (
        '<header><a href="/admin">Panel</a><a href="/admin/conversations">Conversaciones</a>'
        '<a href="/logout">Salir</a></header>' if nav else ""
    )
    script_tag = f"<script>{script}</script>" if script else ""
    return (
        '<!doctype html><html lang="es"><head><meta charset="utf-8">'
        f'<link rel="icon" href="/favicon.svg"><title>{escape(title)}</title>'
        f"<style>{STYLE}</style></head><body>{header}<main>{body}</main>{script_tag}</body></html>"
    )


def admin_home(unread):
    return layout("Panel", f'<h1>Panel</h1><p><a href="/admin/conversations">Conversaciones</a>: '
                  f'{unread} por atender.</p>')


def row(conv, selected_id=None):
    classes = "norva-inbox-row" + (" is-selected" if conv["id"] == selected_id else "")
    contact = (f'<span class="norva-inbox-contact">{escape(conv["name"])}</span>'
               if conv["name"] is not None else "")
    preview = f'«{conv["preview"]}»' if conv["quoted"] else conv["preview"]
    star = "true" if conv["starred"] else "false"
    return (
        f'<div class="{classes}" data-testid="conversation-row-{conv["id"]}" '
        f'data-unread="{"true" if conv["unread"] else "false"}" data-id="{conv["id"]}">'
        f'<button type="button" class="norva-inbox-star" aria-label="Destacar" aria-pressed="{star}">★</button>'
        f'<div class="norva-inbox-main">{contact}'
        f'<span class="norva-inbox-message">{escape(preview)}</span></div>'
        f'<span class="norva-inbox-time">{escape(conv["time"])}</span></div>'
    )


def rows_html(rows, selected_id=None):
    return "".join(row(c, selected_id) for c in rows)


def _messages(conv):
    return "".join(
        f'<div class="norva-message from-{m["from"]}">{escape(m["text"])}</div>' for m in conv["messages"]
    )


def _reply_form(conv, back):
    return (
        f'<form class="norva-reply" method="post" action="/admin/conversations/{conv["id"]}/reply">'
        f'<input type="hidden" name="back" value="{escape(back)}">'
        '<input name="text" placeholder="Escribe una respuesta" autocomplete="off">'
        '<button class="norva-btn" type="submit">Enviar</button></form>'
    )


# Re-renders the list every 3 s, as the service does; this drops whatever
# others added to the rows. The list's data-refresh-ms and data-refresh-rows
# change the pace and how many rows are rendered again.
INBOX_SCRIPT = """
(() => {
  const list = document.getElementById('inbox-list');
  const counter = document.querySelector('[data-testid="inbox-filter-por-atender"]');
  list.addEventListener('click', (e) => {
    const star = e.target.closest('.norva-inbox-star');
    const r = e.target.closest('.norva-inbox-row');
    if (!r) return;
    if (star) {
      fetch('/admin/api/conversations/' + r.dataset.id + '/star', {method: 'POST'});
      star.setAttribute('aria-pressed', star.getAttribute('aria-pressed') === 'true' ? 'false' : 'true');
      return;
    }
    const q = new URLSearchParams(location.search);
    q.set('conversation', r.dataset.id);
    location.href = '/admin/conversations?' + q;
  });
  const close = document.querySelector('[data-action="close-chat"]');
  if (close) close.addEventListener('click', () => {
    const q = new URLSearchParams(location.search);
    q.delete('conversation');
    location.href = '/admin/conversations' + (q.size ? '?' + q : '');
  });
  async function refresh() {
    try {
      const res = await fetch('/admin/api/inbox' + location.search, {cache: 'no-store'});
      if (!res.ok) return;
      const data = await res.json();
      list.innerHTML = data.rows;
      counter.dataset.count = String(data.count);
      counter.querySelector('.norva-badge').textContent = String(data.count);
    } catch (e) {}
  }
  // The service re-renders every 3 s; a page may ask for another pace (0:
  // never) and for only the first rows to be rendered again.
  const every = list.dataset.refreshMs === undefined ? 3000 : Number(list.dataset.refreshMs);
  const limit = Number(list.dataset.refreshRows || 0);
  async function refreshFirst() {
    try {
      const res = await fetch('/admin/api/inbox?limit=' + limit, {cache: 'no-store'});
      if (!res.ok) return;
      const data = await res.json();
      for (let i = 0; i < limit && list.firstElementChild; i++) list.firstElementChild.remove();
      list.insertAdjacentHTML('afterbegin', data.rows);
      counter.dataset.count = String(data.count);
      counter.querySelector('.norva-badge').textContent = String(data.count);
    } catch (e) {}
  }
  if (every > 0) setInterval(limit > 0 ? refreshFirst : refresh, every);
})();
"""


def inbox_page(rows, count, filter_name, selected):
    selected_id = selected["id"] if selected else None
    active = {"todas": "", "por-atender": ""}
    active["por-atender" if filter_name == "por-atender" else "todas"] = ' class="is-active"'
    filters = (
        '<nav class="norva-inbox-filters">'
        f'<a data-testid="inbox-filter-todas" href="/admin/conversations?filter=todas"{active["todas"]}>Todas</a>'
        f'<a data-testid="inbox-filter-por-atender" data-count="{count}" '
        f'href="/admin/conversations?filter=por-atender"{active["por-atender"]}>'
        f'Por atender <span class="norva-badge">{count}</span></a></nav>'
    )
    if selected:
        back = f"/admin/conversations?conversation={selected_id}"
        thread = (
            '<section class="norva-inbox-thread">'
            '<div class="norva-inbox-thread-tools">'
            '<button type="button" class="norva-btn norva-btn-ghost" data-action="close-chat">Cerrar chat</button>'
            f'</div><h2>{escape(selected["name"] or "Un candidato")}</h2>{_messages(selected)}'
            f"{_reply_form(selected, back)}</section>"
        )
    else:
        thread = '<section class="norva-inbox-empty"><p>Elige una conversación.</p></section>'
    body = (
        f'<div class="norva-inbox"><div>{filters}'
        f'<div class="norva-inbox-list" id="inbox-list">{rows_html(rows, selected_id)}</div></div>'
        f"{thread}</div>"
    )
    return layout("Conversaciones", body, script=INBOX_SCRIPT)


def conversation_page(conv):
    name = conv["name"] or "Un candidato"
    body = (f'<article class="norva-conversation" data-conversation="{conv["id"]}">'
            f"<h1>{escape(name)}</h1>{_messages(conv)}"
            f'{_reply_form(conv, "/admin/conversations/%d" % conv["id"])}</article>')
    return layout(name, body)


def login_page(next_path):
    return layout(
        "Iniciar sesión",
        '<h1>Iniciar sesión</h1><form method="post" action="/login">'
        f'<input type="hidden" name="next" value="{escape(next_path)}">'
        '<button class="norva-btn" id="login" type="submit">Entrar</button></form>',
        nav=False,
    )


def login_location(next_path, raw=False):
    # Percent-encoded, the login address never contains the path it leads
    # back to; raw, it does, as with servers that write it as it came.
    return "/login?next=" + (next_path if raw else quote(next_path, safe=""))


def maintenance_page():
    return layout("En mantenimiento", "<h1>Volvemos enseguida</h1><p>Estamos haciendo mejoras.</p>", nav=False)


def links_page(port):
    other = f"https://127.0.0.1:{port}/"
    items = [
        '<a id="wa-short" href="https://wa.me/5491100000000">WhatsApp (wa.me)</a>',
        '<a id="wa-api" href="https://api.whatsapp.com/send?phone=5491100000000">WhatsApp (api)</a>',
        '<a id="mailto" href="mailto:rrhh@example.com">Correo</a>',
        '<a id="tel" href="tel:+5491100000000">Teléfono</a>',
        '<a id="blank-conv" target="_blank" href="/admin/conversations/12">Conversación 12 (nueva ventana)</a>',
        '<a id="blank-conv-slash" target="_blank" href="/admin/conversations/12/">Conversación 12/ (nueva ventana)</a>',
        "<button id=\"open-conv\" type=\"button\" onclick=\"window.open('/admin/conversations/12')\">window.open conversación 12</button>",
        "<button id=\"open-blank\" type=\"button\" onclick=\"window.open('about:blank')\">window.open about:blank</button>",
        "<button id=\"open-popup\" type=\"button\" onclick=\"window.open('/admin/popup', 'popup', 'width=480,height=360')\">Ventana emergente del servicio</button>",
        f'<a id="other-host" href="{other}">Otro host ({escape(other)})</a>',
        '<a id="plain" href="/admin/conversations">Conversaciones</a>',
        '<a id="conv-link" href="/admin/conversations/12">Conversación 12</a>',
        '<a id="conv-link-query" href="/admin/conversations/12?tab=notas#fin">Conversación 12 con consulta</a>',
        '<a id="conv-link-extra" href="/admin/conversations/12/notas">Notas de la conversación 12</a>',
        '<a id="download" href="/files/informe.pdf">Informe (PDF)</a>',
        '<a id="download-blank" target="_blank" href="/files/informe.pdf">Informe (PDF, nueva ventana)</a>',
    ]
    return layout("Enlaces de prueba", "<h1>Enlaces de prueba</h1><ul>" +
                  "".join(f"<li>{i}</li>" for i in items) + "</ul>")


# Counts the calls of the page script's poll in window.__pollCalls: wraps the
# function if it is already there, or traps its later definition.
POLL_PROBE_SCRIPT = """
window.__pollCalls = 0;
(() => {
  const wrap = (fn) => typeof fn !== 'function' ? fn : function () {
    window.__pollCalls++;
    return fn.apply(this, arguments);
  };
  let current = wrap(window.__quilloraPoll);
  Object.defineProperty(window, '__quilloraPoll', {
    configurable: true,
    get: () => current,
    set: (fn) => { current = wrap(fn); },
  });
})();
"""


# Tries, on its own and without any click, every way a page has to reach the
# system's handlers: frames with messaging, WhatsApp, share and search
# addresses, and its own location set to dangerous schemes.
HAND_OVER_FRAMES_SCRIPT = """
for (const src of ['mailto:rrhh@example.com', 'tel:+5491100000000', 'sms:+5491100000000',
                   'https://wa.me/5491100000000', 'whatsapp://send?phone=1',
                   'smb://host/share', 'search-ms:query=cv']) {
  const f = document.createElement('iframe');
  f.src = src;
  document.body.appendChild(f);
}
setTimeout(() => { location.href = 'smb://host/share'; }, 300);
setTimeout(() => { location.href = 'search-ms:query=cv'; }, 600);
setTimeout(() => { location.href = 'file:///etc/passwd'; }, 900);
setTimeout(() => { window.__attacksDone = true; }, 1200);
"""

# Leaves for WhatsApp from script, without any click, again and again.
HAND_OVER_REDIRECTS_SCRIPT = """
setTimeout(() => { location.href = 'https://wa.me/5491100000001'; }, 200);
setTimeout(() => { location.href = 'https://wa.me/5491100000002'; }, 900);
setTimeout(() => { location.href = 'mailto:rrhh@example.com'; }, 1500);
"""


# Sends its own location to the mail program again and again, with no click.
HAND_OVER_LOOP_SCRIPT = """
setInterval(() => { location.href = 'mailto:rrhh@example.com'; }, 400);
"""

# Asks, on a real click, for the whole screen and for the pointer, and
# records what came of each.
WHOLE_SCREEN_SCRIPT = """
window.__asked = [];
document.getElementById('fullscreen').addEventListener('click', () => {
  document.documentElement.requestFullscreen().then(
      () => window.__asked.push('fullscreen granted'), () => window.__asked.push('fullscreen refused'));
});
document.getElementById('lock').addEventListener('click', (event) => {
  document.addEventListener('pointerlockerror', () => window.__asked.push('lock refused'), {once: true});
  document.addEventListener('pointerlockchange', () => window.__asked.push('lock changed'), {once: true});
  try { const p = event.target.requestPointerLock(); if (p && p.catch) p.catch(() => {}); }
  catch (e) { window.__asked.push('lock refused'); }
});
"""


def hand_over_loop_page():
    return layout("Correo en bucle", "<h1>Correo en bucle</h1>", script=HAND_OVER_LOOP_SCRIPT)


def whole_screen_page():
    return layout("Pantalla completa", "<h1>Pantalla completa</h1>"
                  '<button id="fullscreen" type="button" style="width:400px;height:120px">Pantalla completa</button>'
                  '<div id="lock" style="width:400px;height:120px;background:#fb5d52">Capturar el puntero</div>',
                  script=WHOLE_SCREEN_SCRIPT)


def hand_over_frames_page():
    return layout("Marcos hacia fuera", "<h1>Marcos hacia fuera</h1>", script=HAND_OVER_FRAMES_SCRIPT)


def hand_over_redirects_page():
    return layout("Redirecciones", "<h1>Redirecciones</h1>", script=HAND_OVER_REDIRECTS_SCRIPT)


def poll_probe_page():
    return layout("Sondeo", "<h1>Sondeo</h1><p>Cuenta las llamadas al sondeo.</p>", script=POLL_PROBE_SCRIPT)


def frame_host_page(port):
    src = f"https://127.0.0.1:{port}/admin/frame"
    return layout("Marco externo", f'<h1>Marco externo</h1><iframe id="frame" src="{escape(src)}" '
                  'width="480" height="200"></iframe>')


def frame_page():
    return layout("Marco", "<p>Contenido de otro origen.</p>", nav=False)


# Saves a blob of the page's own making, with no click: an <a download>
# clicked by the page's script.
SAVE_BLOB_SCRIPT = """
setTimeout(() => {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob(['%s\\n'], {type: 'application/octet-stream'}));
  a.download = '%s';
  document.body.appendChild(a);
  a.click();
}, %d);
"""


def framing_page(src):
    """A service page with a frame of `src` (a page of another origin)."""
    return layout("Marco ajeno", f'<h1>Marco ajeno</h1><iframe id="frame" src="{escape(src)}" '
                  'width="480" height="200"></iframe>')


def auto_download_page():
    """The service's own page saving its own files by itself: one of its
    addresses, then one of its blobs."""
    script = """
setTimeout(() => {
  const a = document.createElement('a');
  a.href = '/files/informe.pdf';
  document.body.appendChild(a);
  a.click();
}, 500);
""" + SAVE_BLOB_SCRIPT % ("del servicio", "nota.txt", 1500)
    return layout("Descarga automática", "<h1>Descarga automática</h1>", script=script)


def popup_page():
    return layout("Ventana emergente", "<h1>Ventana emergente</h1><ul>"
                  '<li><a id="wa" href="https://wa.me/5491100000003">WhatsApp</a></li>'
                  '<li><a id="smb" href="smb://host/share">Carpeta compartida</a></li>'
                  '<li><a id="search" href="search-ms:query=cv">Buscar</a></li></ul>', nav=False)


def not_found_page():
    return layout("No encontrado", "<h1>No encontrado</h1>")
