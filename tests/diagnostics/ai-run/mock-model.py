"""A chat-completions model service on 127.0.0.1 for the AI check run.

It answers each request by the kind of system text it carries (summary, suggestions, reply, revision,
new message, translation, grammar, mailbox question) with a fixed answer that a good model could give for the sample
mailbox, so that a run against it exercises the whole path from the checks through the AI layer's
HTTP backend and answer reading. It writes its port to the file named by its one argument.
"""

import json
import re
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

SUGGESTIONS = ["Thanks, I'll send my comments by Friday.",
               "Happy to look at the pricing page today.",
               "I'll review the draft and get back to you."]


def translated(system, prompt):
    language = re.match(r"You translate email text into ([^.(]+)", system).group(1).strip()
    lines = re.findall(r"^\[(\d+)\] ?(.*)$", prompt, re.M)
    return "\n".join(f"[{number}] ({language}) {text}" for number, text in lines)


def new_message(system, prompt):
    if "5 baje" in prompt:
        body = "Hi Oona,\n\nLet's have a call tomorrow at 5. Does that time work for you?"
        return {"subject": "Call tomorrow", "body": body}
    if "The note asks you to greet them" in system:
        body = ("Hi Oona,\n\nI hope you're doing well and that the week has been kind to you so far. "
                "It has been a while since we last caught up, and I'd love to hear how things are going.")
        return {"subject": "Hello", "body": body}
    return {"subject": "Moving Friday's meeting",
            "body": "Hi Oona,\n\nCould we move Friday's meeting to Monday?"}


MISSING = "The messages don't say."


def mail_answer(prompt):
    """Answers the run's mailbox questions from the evidence sent, so a pass shows the right mail arrived."""
    question = re.search(r"^Current question: (.*)$", prompt, re.M).group(1).lower()
    evidence = prompt.split("\nMail evidence:\n", 1)[1]
    blocks = re.split(r"(?:^|\n\n)\[\d+\] ", evidence)[1:]
    if "seat" in question:
        # A follow-up: the gate question before it says which flight.
        if "Previous question for context: " not in prompt:
            return MISSING
        found = re.search(r"Seat (\w+)", evidence)
        return f"Your seat is {found.group(1)}." if found else MISSING
    if "gate" in question:
        found = re.search(r"Gate (\w+)", evidence)
        return f"Your Lisbon flight leaves from gate {found.group(1)}." if found else MISSING
    if "kitna" in question:
        found = re.search(r"\$\d+(?:\.\d\d)?", evidence)
        return f"Vudadevad Bank ne {found.group(0)} charge kiya." if found else MISSING
    if "comments" in question:
        block = blocks[0] if "this email" in question else next((b for b in blocks if "Q4 roadmap" in b), "")
        sender = re.search(r"^From: (.*?) <", block, re.M)
        day = re.search(r"by (\w+day)\b", block)
        if not sender or not day:
            return MISSING
        return f"{sender.group(1)} wants comments by {day.group(1)}."
    return MISSING


def answer(system, prompt):
    if system.startswith("Answer the user's mail question"):
        return mail_answer(prompt)
    if system.startswith("Summarize the conversation"):
        return "Tobin asks for comments on the Q4 roadmap draft by Friday."
    if "one-sentence replies" in system:
        return json.dumps({"replies": SUGGESTIONS})
    if system.startswith("Revise the user's existing draft"):
        return "Hi Tobin,\n\nI'll send the $275 invoice on Thursday.\n\nNoor"
    if system.startswith("Write a short email reply"):
        if "copy of the invoice" in prompt or "copy of the invoice" in system:
            return "Hi,\n\nCould you send me a copy of the invoice for this order?\n\nThanks"
        return "Hi Tobin,\n\nThanks for the draft. I'll send my comments by Thursday.\n\nBest"
    if system.startswith("You write emails for"):
        return json.dumps(new_message(system, prompt))
    if system.startswith("You translate email text"):
        return translated(system, prompt)
    if system.startswith("Fix the grammar"):
        return "I sent the file yesterday; let me know if it works."
    return "No reply needed."


class Handler(BaseHTTPRequestHandler):
    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        request = json.loads(self.rfile.read(length))
        messages = {m["role"]: m["content"] for m in request.get("messages", [])}
        if not self.path.endswith("/chat/completions"):
            self.send_error(400)
            return
        text = answer(messages.get("system", ""), messages.get("user", ""))
        body = json.dumps({"choices": [{"message": {"role": "assistant", "content": text}}]}).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
with open(sys.argv[1], "w") as port_file:
    port_file.write(str(server.server_address[1]))
server.serve_forever()
