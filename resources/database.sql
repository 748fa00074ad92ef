-- The seed game database: copied once into the player's documents directory on
-- the first start, never replaced after that. Every column holds a whole number
-- except the texts `nick`, `nombre`, `descripcion` and `premio_texto`; the game
-- converts every value when it reads it, so the declared types are a guide only.

PRAGMA journal_mode = DELETE;

BEGIN;

-- The player's state: exactly one row.
CREATE TABLE global (
  nick                   TEXT    NOT NULL DEFAULT '',
  nivel_tiempo           INTEGER NOT NULL DEFAULT 1,
  nivel_movimiento       INTEGER NOT NULL DEFAULT 1,
  tiempo                 INTEGER NOT NULL DEFAULT 60,
  movimiento             INTEGER NOT NULL DEFAULT 30,
  premio_caja            INTEGER NOT NULL DEFAULT 0,
  total_quobs            INTEGER NOT NULL DEFAULT 0,
  quobs_gastados         INTEGER NOT NULL DEFAULT 0,
  atomize                INTEGER NOT NULL DEFAULT 0,
  mixed                  INTEGER NOT NULL DEFAULT 0,
  clone                  INTEGER NOT NULL DEFAULT 0,
  atomize_gastados       INTEGER NOT NULL DEFAULT 0,
  mixed_gastados         INTEGER NOT NULL DEFAULT 0,
  desactive_gastados     INTEGER NOT NULL DEFAULT 0,
  clone_gastados         INTEGER NOT NULL DEFAULT 0,
  partidas_jugadas       INTEGER NOT NULL DEFAULT 0,
  partidas_jugadas_cajas INTEGER NOT NULL DEFAULT 0,
  record_time            INTEGER NOT NULL DEFAULT 0,
  record_move            INTEGER NOT NULL DEFAULT 0,
  ultima_time            INTEGER NOT NULL DEFAULT 0,
  ultima_move            INTEGER NOT NULL DEFAULT 0,
  validar_record         INTEGER NOT NULL DEFAULT 1,
  puntuacion_quobs       INTEGER NOT NULL DEFAULT 0,
  lenguaje               INTEGER NOT NULL DEFAULT 0,
  tutorial               INTEGER NOT NULL DEFAULT 0,
  tuto_time              INTEGER NOT NULL DEFAULT 0,
  tuto_move              INTEGER NOT NULL DEFAULT 0,
  entra_info             INTEGER NOT NULL DEFAULT 0,
  entra_caja             INTEGER NOT NULL DEFAULT 0,
  compartir_logro        INTEGER NOT NULL DEFAULT 0,
  compartir_record       INTEGER NOT NULL DEFAULT 0,
  sound                  INTEGER NOT NULL DEFAULT 1,
  fx                     INTEGER NOT NULL DEFAULT 1,
  vibrate                INTEGER NOT NULL DEFAULT 1,
  caja_activa            INTEGER NOT NULL DEFAULT 0,
  nivel_caja             INTEGER NOT NULL DEFAULT 1
);

-- A new player: a 60-second time game and a 30-move moves game, enough quobs
-- for a first upgrade, and a few power-ups of each kind to try them out.
-- The gift-box counter starts at 7, so the first box opens after three games.
-- Language 0 makes the first start choose it from the device.
INSERT INTO global (
  nick, nivel_tiempo, nivel_movimiento, tiempo, movimiento, premio_caja,
  total_quobs, quobs_gastados, atomize, mixed, clone,
  atomize_gastados, mixed_gastados, desactive_gastados, clone_gastados,
  partidas_jugadas, partidas_jugadas_cajas,
  record_time, record_move, ultima_time, ultima_move, validar_record,
  puntuacion_quobs, lenguaje, tutorial, tuto_time, tuto_move,
  entra_info, entra_caja, compartir_logro, compartir_record,
  sound, fx, vibrate, caja_activa, nivel_caja
) VALUES (
  'PLAYER', 1, 1, 60, 30, 0,
  300, 0, 3, 3, 1,
  0, 0, 0, 0,
  0, 7,
  0, 0, 0, 0, 1,
  0, 0, 0, 0, 0,
  0, 0, 0, 0,
  1, 1, 1, 0, 1
);

-- One row per achievement, ids 1 to 45 in id order, all locked.
CREATE TABLE logros (
  id    INTEGER PRIMARY KEY,
  block INTEGER NOT NULL DEFAULT 0
);

WITH RECURSIVE n(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM n WHERE id < 45)
INSERT INTO logros (id, block) SELECT id, 0 FROM n;

-- Row k prices raising a budget from level k to k + 1; 15 rows take both
-- budgets from level 1 to the maximum, 16. The first steps cost about one or
-- two games' score, the last ones a long stretch of play.
CREATE TABLE upgrate (
  id          INTEGER PRIMARY KEY,
  precio_time INTEGER NOT NULL,
  precio_move INTEGER NOT NULL
);

INSERT INTO upgrate (id, precio_time, precio_move) VALUES
  ( 1,   150,   150),
  ( 2,   250,   250),
  ( 3,   400,   400),
  ( 4,   600,   600),
  ( 5,   850,   850),
  ( 6,  1150,  1150),
  ( 7,  1500,  1500),
  ( 8,  1900,  1900),
  ( 9,  2400,  2400),
  (10,  3000,  3000),
  (11,  3700,  3700),
  (12,  4500,  4500),
  (13,  5400,  5400),
  (14,  6500,  6500),
  (15,  8000,  8000);

-- A finished game's tally, stored at the end of the game together with its record
-- check and cleared by its evaluation in the evaluation's own transaction; one still
-- here at a start was never evaluated (the game was closed first), and is then.
-- The columns are the tally's members: the score (credited as quobs), the bombs, the
-- flags of the removals and of the power-ups used.
CREATE TABLE partida_pendiente (
  id                    INTEGER PRIMARY KEY,
  modo                  INTEGER NOT NULL,
  puntos_partida        INTEGER NOT NULL,
  number_bombs          INTEGER NOT NULL DEFAULT 0,
  bombs_desactive       INTEGER NOT NULL DEFAULT 0,
  is_ten_combos         INTEGER NOT NULL DEFAULT 0,
  is_ten_quobs          INTEGER NOT NULL DEFAULT 0,
  is_fifty_quobs        INTEGER NOT NULL DEFAULT 0,
  is_treinta_quobs      INTEGER NOT NULL DEFAULT 0,
  is_treintaiseis_quobs INTEGER NOT NULL DEFAULT 0,
  used_atomize          INTEGER NOT NULL DEFAULT 0,
  used_mixed            INTEGER NOT NULL DEFAULT 0,
  used_clone            INTEGER NOT NULL DEFAULT 0
);

-- Kept for reference beside the language files' rewards; the gift box draws its
-- prizes from the language table, not from here.
CREATE TABLE premios_caja (
  id           INTEGER PRIMARY KEY,
  nombre       TEXT    NOT NULL,
  descripcion  TEXT    NOT NULL,
  premio       INTEGER NOT NULL,
  premio_texto TEXT    NOT NULL,
  numero_veces INTEGER NOT NULL DEFAULT 0
);

INSERT INTO premios_caja (id, nombre, descripcion, premio, premio_texto, numero_veces) VALUES
  (1, 'quobs',   'Quobs added to the wallet',              250, '250 QUOBS',   0),
  (2, 'atomize', 'Atomize power-ups',                         3, '+3 atomize',  0),
  (3, 'mixed',   'Mixed or desactive power-ups',              3, '+3 mixed',    0),
  (4, 'clone',   'Clone power-ups',                           1, '+1 clone',    0),
  (5, 'modo',    'Extra seconds or moves for the next game', 10, '+10',         0);

COMMIT;
