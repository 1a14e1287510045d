\\ Checks the elliptic-curve method's family of curves with torsion Z/12
\\ (src/engine/ecm/curves.hpp, family_start) over the rationals:
\\   gp -q tools/family.gp
\\
\\ The auxiliary curve E0: v^2 = u^3 - 12u has rank 1 and P0 = (-2, 4) is a
\\ point of infinite order.  For k = 2 .. 12, with kP0 = (u, v):
\\   t^2 = v^2 / (4u^2) = (u^2 - 12) / (4u),  a = (t^2 - 1) / (t^2 + 3),
\\   A = (-3a^4 - 6a^2 + 1) / (4a^3),          x0 = (3a^2 + 1) / (4a),
\\ and the curve B y^2 = x^3 + A x^2 + x with B = x0^3 + A x0^2 + x0, on
\\ which (x0, 1) lies, must have rational torsion Z/12 and (x0, 1) infinite
\\ order; and the engine's fractions, from projective coordinates
\\ (X : Z) = (u Z : Z) with tn = X^2 - 12 Z^2, td = 4 X Z,
\\ an = tn - td, ad = tn + 3 td, must give the same curve whatever Z:
\\   (A + 2) / 4 = 16 tn td^3 / (an^3 ad),   x0 = (3 an^2 + ad^2) / (4 an ad).
\\ The engine reaches kP0 through u alone, with (X : Z) = (u Z : Z):
\\   2Q:      X' = (X^2 + 12 Z^2)^2,            Z' = 4 X Z (X^2 - 12 Z^2),
\\   Q + R:   X' = Z_D (X_Q X_R + 12 Z_Q Z_R)^2, Z' = X_D (X_Q Z_R - X_R Z_Q)^2
\\ for D = Q - R; both are checked on the multiples too.
\\ Prints one line a multiple and "ok" at the end, or stops at the first
\\ failure.

dbl_u(X, Z) = [(X^2 + 12*Z^2)^2, 4*X*Z*(X^2 - 12*Z^2)];
add_u(XQ, ZQ, XR, ZR, XD, ZD) = [ZD*(XQ*XR + 12*ZQ*ZR)^2, XD*(XQ*ZR - XR*ZQ)^2];
E0 = ellinit([0, 0, 0, -12, 0]);
P0 = [-2, 4];
if (ellrank(E0)[1] != 1 || ellorder(E0, P0) != 0, error("E0 or P0"));
{
for (k = 2, 12,
  Q = ellmul(E0, P0, k); u = Q[1]; v = Q[2];
  t2 = v^2 / (4*u^2);
  if (t2 != (u^2 - 12) / (4*u), error("t^2 at ", k));
  a = (t2 - 1) / (t2 + 3);
  A = (-3*a^4 - 6*a^2 + 1) / (4*a^3);
  x0 = (3*a^2 + 1) / (4*a);
  B = x0^3 + A*x0^2 + x0;
  \\ B y^2 = x^3 + A x^2 + x is y'^2 = x'^3 + A B x'^2 + B^2 x' with
  \\ x' = B x, y' = B^2 y.
  E = ellinit([0, A*B, 0, B^2, 0]);
  pt = [B*x0, B^2];
  if (!ellisoncurve(E, pt), error("point at ", k));
  if (elltors(E)[2] != [12], error("torsion at ", k, ": ", elltors(E)[2]));
  if (ellorder(E, pt) != 0, error("point of finite order at ", k));
  for (Z = 1, 3,
    X = u*Z;
    tn = X^2 - 12*Z^2; td = 4*X*Z; an = tn - td; ad = tn + 3*td;
    if ((A + 2)/4 != 16*tn*td^3 / (an^3*ad), error("a24 fraction at ", k));
    if (x0 != (3*an^2 + ad^2) / (4*an*ad), error("x0 fraction at ", k)));
  D = dbl_u(u, 1);
  if (D[1] / D[2] != ellmul(E0, P0, 2*k)[1], error("doubling at ", k));
  S = add_u(u, 1, -2, 1, ellmul(E0, P0, k - 1)[1], 1);
  if (S[1] / S[2] != ellmul(E0, P0, k + 1)[1], error("addition at ", k));
  printf("k = %d: torsion Z/12, point of infinite order, height of u %d\n", k,
         max(abs(numerator(u)), denominator(u)));
);
print("ok");
}
quit;
