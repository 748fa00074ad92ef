"""The automation commands every driver speaks, over whatever carries its lines: a driver gives
send(line) -> the answer's JSON, and takes the rest from here."""


class GameError(RuntimeError):
    pass


class Commands:
    def ok(self, line):
        answer = self.send(line)
        if "error" in answer:
            raise GameError(f"{line!r} answered {answer}")
        return answer

    def step(self, ms):
        return self.ok(f"step {ms}")["time"]

    def scene(self):
        return self.ok("scene")["scene"]

    def tree(self):
        return self.ok("tree")["objects"]

    def find(self, object_id):
        """Visible objects whose accessibility id is object_id."""
        return [o for o in self.tree() if o.get("id") == object_id]

    def texts(self):
        return [o["text"] for o in self.tree() if o.get("text")]

    def tap(self, x, y):
        return self.ok(f"tap {x} {y}")
