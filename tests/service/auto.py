"""Automatic mode of the demo service: now and then a candidate replies."""
import random
import threading

REPLIES = [
    "¡Hola! Sí, sigo interesada en el puesto.",
    "¿Podemos pasar la entrevista al viernes?",
    "Adjunto mi carta de presentación.",
    "Gracias, quedo atento a su respuesta.",
    "¿El puesto admite trabajo en remoto?",
    "Perfecto, allí estaré.",
    "¿Cuál sería la banda salarial?",
    "Acabo de completar el formulario.",
]
NEW_CANDIDATES = ["Valentina Ruiz", "Mateo Díaz", "Camila Torres", "Diego Romero", "Paula Herrera"]


def start(inbox, mean_seconds, rng=None):
    """Starts a daemon thread that adds a candidate reply about every
    mean_seconds (between half and one and a half times it)."""
    rng = rng or random.Random()
    stop = threading.Event()

    def loop():
        next_id = 100
        while not stop.wait(rng.uniform(0.5, 1.5) * mean_seconds):
            rows = inbox.rows()
            if rows and rng.random() < 0.75:
                conv = rng.choice(rows)
                inbox.candidate_message(conv["id"], None, rng.choice(REPLIES))
            else:
                inbox.candidate_message(next_id, rng.choice(NEW_CANDIDATES), rng.choice(REPLIES))
                next_id += 1

    threading.Thread(target=loop, name="auto-replies", daemon=True).start()
    return stop
