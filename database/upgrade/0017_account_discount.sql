-- Time bought from an account costs less by the account's discount. The
-- discount a session was sold at stays with it, as its tariff does, so that
-- money paid in or a new row of the discount table meanwhile changes the
-- next session, never the price of time already sold.

ALTER TABLE sessions ADD COLUMN discount smallint NOT NULL DEFAULT 0 CHECK (discount BETWEEN 0 AND 100);
COMMENT ON COLUMN sessions.discount IS
    'The percent off the price of time that the session''s account had when it was sold; 0 for a guest.';

-- both now answer with the discount
DROP FUNCTION IF EXISTS "AccountsSelect"(integer);
DROP FUNCTION IF EXISTS "SessionsSelect"(timestamp without time zone);
-- the sale is checked at the account's discount
DROP FUNCTION IF EXISTS zk_require_sale(jsonb, integer, integer, smallint, numeric, timestamp without time zone,
                                        timestamp without time zone);
GO
